#pragma once

#include <ust/text_settings.h>

#include <map>
#include <string>

namespace ust {

/// The reader's presentation settings, as texts under the keys of ust_reader_textSettings_LayoutOptions.
class LayoutOptions {
public:
    /// Starts with the defaults.
    LayoutOptions();

    /// Empty for a key that was never set.
    const std::string& operator[](int key) const;
    void set(int key, std::string value) { values_[key] = std::move(value); }

private:
    std::map<int, std::string> values_;
};

} // namespace ust
