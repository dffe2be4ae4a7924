#include "library/choose_library_screen.h"

#include "library/select_to_subscribe_screen.h"
#include "library/sign_in.h"
#include "shell/localization.h"
#include "shell/router.h"

namespace lq {

LQChooseLibraryVC::LQChooseLibraryVC() : list_(LocalizedString("myNewspapers-choose_library")) {
    setNavigationTittle(LocalizedString("myNewspapers-choose_library"));
    list_.rowChosen.connect([this](std::size_t row) { choose(libraries_.at(row)); });
    pack_start(list_);
}

void LQChooseLibraryVC::viewWillAppear() {
    libraries_ = LQBookShelfModule::instance().getAllMagazines();
    std::vector<TextList::Row> rows;
    for (const LibraryPtr& library : libraries_)
        rows.push_back({library->name});
    list_.setRows(std::move(rows));
}

void LQChooseLibraryVC::choose(LibraryPtr library) {
    if (!LQRouter::instance().hud().isProgressVisible())
        signInIfNeeded(library, sigc::track_obj([library] { showSelectToSybscribe(latestRecordOf(library)); }, *this));
}

} // namespace lq
