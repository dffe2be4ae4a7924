/// What the reader and the library are told about a book that would not open. It belongs to the main thread.
#pragma once

#include "reader/book_loading.h"

#include <filesystem>

namespace lq {

struct FailureText {
    std::string title;
    std::string message;
};

/// A message from the streaming server takes the place of the engine's code.
FailureText describeFailure(const ReadingSource& source, int errorCode, const std::string& serverMessage);

/// A JSON object for the account service.
std::string failedBookReport(const ReadingSource& source, const LoadResult& result);

/// The help article on load errors, which comes with the program.
std::filesystem::path loadErrorHelpPage();
/// The article's entry for the code, as the fragment of its address.
std::string loadErrorHelpFragment(int errorCode);

} // namespace lq
