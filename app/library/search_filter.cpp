#include "library/search_filter.h"

#include "shell/localization.h"

#include <picojson.h>

namespace lq {

FilterChoices SearchFilter::choices() const {
    picojson::value stored;
    picojson::parse(stored, storage_.valueForKey(key("STORAGE")).value_or(""));
    FilterChoices choices;
    if (stored.is<picojson::object>()) {
        for (const auto& [group, item] : stored.get<picojson::object>())
            choices.emplace(group, item.to_str());
    }
    return choices;
}

std::string SearchFilter::filterText() const {
    return storage_.valueForKey(key("URL")).value_or("");
}

std::string SearchFilter::displayText() const {
    return storage_.valueForKey(key("TEXT")).value_or("");
}

bool SearchFilter::save(const std::vector<AdvancedFilter>& groups, const FilterChoices& choices) {
    storage_.setValue(picojson::value(picojson::object(choices.begin(), choices.end())).serialize(), key("STORAGE"));
    std::string filter;
    std::string labels;
    for (const AdvancedFilter& group : groups) {
        const auto choice = choices.find(group.label);
        if (choice == choices.end())
            continue;
        if (!labels.empty()) {
            labels += ", ";
            filter += '&';
        }
        labels += choice->second;
        if (const std::string* code = group.items.find(choice->second))
            filter += group.parameter + '=' + *code;
    }
    if (filter == filterText())
        return false;
    storage_.setValue(filter, key("URL"));
    storage_.setValue(labels.empty() ? "" : LocalizedString("library-searchFilter-filter") + ' ' + labels, key("TEXT"));
    return true;
}

} // namespace lq
