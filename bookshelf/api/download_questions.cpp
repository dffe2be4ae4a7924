#include "api/download_questions.h"

namespace bs::dll {
namespace {

bool hasMembers(const QString& providerId, MemberRequest request) {
    static const QStringList always = {"1f040386-c8c6-11e0-8191-ae1f5bf73f70", "ae43da8d-2d18-413e-b5a3-d70eebd06e71",
                                       "7a39fa1b-05db-47ae-9bbe-e6d44e5fbb54"};
    return always.contains(providerId) ||
           (request == MemberRequest::Assignment && providerId == "70acb76c-78f7-4cc1-8587-487e14aa3c50");
}

} // namespace

std::optional<QString> confirmGroup(Bookshelf& bookshelf, const Content::Book& book, QString url) {
    if (book.metaValue("ShowL2LConfirmDlg").isEmpty())
        return url;

    // Each group needs pairs of its own, which bounds a count that comes from the service.
    const int count = std::min(book.metaValue("GroupCount").toInt(), book.metaNvp.size());
    Question question{.kind = Message_ChooseGroup, .text = ""};
    for (int group = 0; group < count; ++group) {
        const QString number = QString::number(group);
        question.options.append({book.metaValue("Group" + number), book.metaValue("GroupName" + number)});
    }
    question.options.append({.name = "Confirm"});

    QVector<Question::Option> options = bookshelf.ask(question).options;
    if (!options.takeLast().selected)
        return std::nullopt;
    for (const Question::Option& option : options) {
        if (option.selected)
            url = option.name;
    }
    return url;
}

bool confirmMember(Engine& engine, const QString& providerId, MemberRequest request) {
    if (!engine.configuration.has(Init_OrganisationMembers) || !hasMembers(providerId, request))
        return true;
    const auto command = [&](const QString& name, const QString& argument = {}) -> std::optional<QString> {
        QString result;
        return engine.providers()->executeCommand(providerId, name, argument, result) ? std::optional(result)
                                                                                      : std::nullopt;
    };
    const auto count = command("getBookshareOrganizationMemberListSize");
    if (!count)
        return true;

    const char* textCommand = request == MemberRequest::Assignment ? "getBookshareOrganizationMemberMessageAssign"
                                                                   : "getBookshareOrganizationMemberMessage";
    Question question{.kind = Message_ChooseMember,
                      .title = command("getBookshareOrganizationMemberMessageTitle").value_or(""),
                      .text = command(textCommand).value_or("")};
    const auto current = command("getBookshareOrganizationMemberDownloadFor");
    for (int index = 0; index < count->toInt(); ++index) {
        if (const auto name = command("getBookshareOrganizationMemberName", QString::number(index)))
            question.options.append({QString::number(index), *name, name == current});
    }
    if (!question.options.isEmpty() && std::ranges::none_of(question.options, &Question::Option::selected))
        question.options.first().selected = true;

    const qint64 answer = engine.bookshelf.ask(question).answer;
    if (answer < 0 || answer >= question.options.size())
        return false;
    command("setBookshareOrganizationMemberDownloadFor", question.options[static_cast<int>(answer)].value);
    return true;
}

} // namespace bs::dll
