/// A periodicals service whose menu leads, choice by choice, to one content list for each periodical. The provider
/// walks the menu once for each user and offers every list that it reaches as a magazine.
#pragma once

#include "providers/dodp/agencies/periodical_provider.h"

namespace bs::ContentProvider::Implementations {

class TEXTALK : public PeriodicalProvider {
public:
    /// Answers with the one category of magazines when the walk has ended.
    CategoryFuturePtr getCategories(const QString& updateId) override;
    /// Those found so far.
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    /// Cancelled until the whole menu is known, since a magazine that is missing would lose its subscription.
    MagazineResultFuturePtr getForcedSubscriptions() override;
    /// The first ten.
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;

protected:
    void onIssueInfo(Content::Issue& issue, const Content::Book& book) const override;
    void onUserChanged() override;

private:
    struct MenuEntry {
        QString text;
        QString choiceId;
        QString questionId;
    };

    struct Walk {
        QString topLabel = "Root";
        QList<MenuEntry> unasked;
        QSet<QString> seenChoices;
        QList<Content::Magazine> magazines;
        /// A part of the menu did not answer, so the next request walks again.
        bool hasGaps = false;
        bool isWhole = false;
    };

    void ask(const MenuEntry& entry);
    void OnMenu(const MenuEntry& entry, const dodp::Question& answer);
    void queueChoices(const dodp::MultiChoice& menu);
    Category magazineCategory() const;

    Walk walk_;
    PendingFuture<Category> pendingCategories_;
    PendingFuture<IssueListResult> pendingIssues_;
};

} // namespace bs::ContentProvider::Implementations
