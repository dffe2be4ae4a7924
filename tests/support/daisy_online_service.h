/// A scripted DAISY Online library on loopback, with real cookie sessions, as strict as a standard server: it reads a
/// body without a declared character set as US-ASCII, gives nothing of a range that runs past the end of a list, keeps
/// the reserved question id "search" for asking for its search form, issues only what the session has asked the
/// metadata of, and ends a session that logs off. Its search form is one input for words of the title, or a choice
/// between searching by author and by title. Fill it from the test's thread while no request is under way;
/// overrides run on the server's threads.
#pragma once

#include "support/http_server.h"

#include <set>

namespace test {

/// The replies of a DAISY Online service, in the form of the protocol's schema.
namespace soap {

using Pairs = std::vector<std::pair<std::string, std::string>>;

HttpReply envelope(const std::string& body);
HttpReply response(const std::string& operation, const std::string& content);
HttpReply result(const std::string& operation, bool value);
/// `kind` is "noActiveSession" or the like.
HttpReply fault(const std::string& kind, const std::string& text = "It failed");
/// The items are ids and labels.
HttpReply contentList(const std::string& id, int total, const Pairs& items);

// Answers to getQuestions. Choices and inputs are ids and labels.
HttpReply menu(const std::string& id, const std::string& text, const Pairs& choices);
HttpReply form(const Pairs& inputs);
HttpReply listReference(const std::string& listId);
HttpReply notice(const std::string& text);

} // namespace soap

class DaisyOnlineService {
public:
    struct Resource {
        std::string localUri;
        std::string content;
        std::string mimeType = "application/octet-stream";
        /// By default the service serves the content itself, to those who have a session.
        std::string uri = {};
    };

    struct Item {
        std::string title;
        std::string format = "Daisy 2.02";
        std::string category = "BOOK";
        long size = 5000;
        soap::Pairs meta = {};
        std::vector<Resource> resources = {{"ncc.html", "<html/>"}};
        std::string returnBy = "2031-05-01T00:00:00";
        /// "Author of" and the item's id when empty.
        std::string author = {};
    };

    DaisyOnlineService();

    std::string url() const { return server.url("/service"); }

    /// Adds the items `listId` + 0, 1 and so on, titled "Book 0" and so on, as that list.
    void addList(const std::string& listId, int count);
    /// Answers in place of the usual reply, unless the handler gives none.
    void on(const std::string& operation, std::function<std::optional<HttpReply>(const HttpRequest&)> handler);
    void on(const std::string& operation, const HttpReply& reply);
    void restore(const std::string& operation) { on(operation, nullptr); }
    /// The reply that the library gives without an override.
    HttpReply usualReply(const HttpRequest& request);
    void loseSessions();

    /// The operation and its arguments, such as "getContentList new 0 9" or "getQuestions search=owls".
    static std::string summaryOf(const HttpRequest& request);
    /// The summaries so far that begin with `prefix`, oldest first.
    std::vector<std::string> calls(const std::string& prefix = {}) const;

    /// The sessions that have not been logged off, nor lost.
    std::size_t openSessions() const;
    /// The number of sessions that the clients have logged off.
    std::size_t sessionsLoggedOff() const;

    /// Any user name goes with it.
    std::string password = "s3cret&<";
    std::map<std::string, Item> items;
    /// The content ids of each list.
    std::map<std::string, std::vector<std::string>> lists;
    /// By "questionId=value", or "questionId=" for a response without a value. Without an answer of its own, the
    /// reserved "search=" gets a form with the one input "title", whose answer lists the items whose titles hold it.
    std::map<std::string, HttpReply> answers;
    /// The reserved "search=" gets instead the question "searchBy", "What do you want to search by?", whose choices
    /// "byAuthor" and "byTitle" each lead to an input, "author" or "title". Each answer names the one list "results",
    /// which holds the items found by the session's last answer.
    bool searchesByChoice = false;

private:
    HttpReply logOn(const HttpRequest& request);
    HttpReply logOff(const std::string& session);
    HttpReply contentList(const HttpRequest& request) const;
    std::vector<std::string> listed(const std::string& listId, const std::string& session) const;
    /// The items whose field, as `field` reads it, holds the words.
    std::vector<std::string> found(const std::string& words,
                                   std::string (*field)(const std::string&, const Item&)) const;
    HttpReply questions(const HttpRequest& request);
    HttpReply contentReply(const std::string& operation, const std::string& contentId, const std::string& session);
    HttpReply file(const HttpRequest& request);
    bool hasSession(const std::string& session) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::function<std::optional<HttpReply>(const HttpRequest&)>> overrides_;
    /// By ticket, the content ids whose metadata the session has asked for.
    std::map<std::string, std::set<std::string>> sessions_;
    /// By ticket, what the list "results" holds.
    std::map<std::string, std::vector<std::string>> results_;
    int sessionCount_ = 0;
    std::size_t loggedOff_ = 0;

public:
    /// Last, so that its threads end before what they read.
    HttpServer server;
};

} // namespace test
