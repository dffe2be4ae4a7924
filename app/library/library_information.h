/// The two screens that present one library: what it says about itself, and a message that it sent.
#pragma once

#include "library/records.h"
#include "shell/base_view_controller.h"

namespace lq {

class LQLibraryInformationVC final : public LQBaseViewController {
public:
    explicit LQLibraryInformationVC(const LQContentProviderWrap& library);

    void viewDidAppear() override { contentDescription_.grab_focus(); }

private:
    void showDescription(const std::string& text);

    Gtk::Label& contentDescription_;
};

class LQServerMessageVC final : public LQBaseViewController {
public:
    LQServerMessageVC(const std::string& serverMessage, const LQContentProviderWrap& library);

    void viewDidAppear() override;

private:
    Gtk::Label& message_;
};

} // namespace lq
