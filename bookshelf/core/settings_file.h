/// Loads and saves the settings tree as XML, on the bookshelf thread.
#pragma once

#include "core/settings.h"

#include <QXmlStreamWriter>

namespace bs {

/// The settings file of the current user, and the one that all users fall back on. The interface sets both.
QString& userSettingsFile();
QString& commonSettingsFile();

} // namespace bs

namespace qts {

/// Reads a file into `root`; with no name the user's file, or else the common one. What the tree holds is kept, unless
/// it was loaded for another file: one user's sign-ins never reach the next. False when no file can be opened.
bool loadSettings(SettingsGroup* root, const QString& fileName = {});

class SaveVisitor final : public SettingsVisitor {
public:
    explicit SaveVisitor(bool autoFormatting = true) { writer_.setAutoFormatting(autoFormatting); }

    /// Replaces the file, by default the user's, in one step. Only its owner can read it.
    bool save(SettingsGroup* root, const QString& fileName = {});

    bool visitGroup(SettingsGroup* group) override;
    bool visitSetting(Setting* setting) override;
    bool leaveGroup(SettingsGroup* group) override;

private:
    QXmlStreamWriter writer_;
};

} // namespace qts
