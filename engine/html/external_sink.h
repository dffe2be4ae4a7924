#pragma once

#include <string>

namespace ust {

/// The way from the renderer into the page. It is called from any thread, with no lock held. Texts are not escaped.
class ExternalSink {
public:
    virtual ~ExternalSink() = default;

    virtual void loadUri(const std::string& guid) = 0;
    virtual void highlightId(const std::string& id) = 0;
    virtual void highlightIdFragment(const std::string& id) = 0;
    /// With `remove`, all marks go.
    virtual void showBookmark(const std::string& elementId, bool remove, unsigned uid) = 0;
    virtual void navigateByParagraph(bool forward) = 0;
    virtual void setRenderSetting(int key, const std::string& value) = 0;
};

} // namespace ust
