/// The first step of subscribing: the reader chooses a newspaper library, and is signed in to it.
#pragma once

#include "library/records.h"
#include "shell/base_view_controller.h"
#include "shell/text_list.h"

namespace lq {

class LQChooseLibraryVC final : public LQBaseViewController {
public:
    LQChooseLibraryVC();

    void viewWillAppear() override;
    void viewDidAppear() override { list_.focusRows(); }

private:
    void choose(LibraryPtr library);

    Libraries libraries_;
    TextList list_;
};

} // namespace lq
