/// What the engine says to a DAISY Online service, as SOAP 1.1 envelopes.
#pragma once

#include <string>

namespace ust::dodp {

struct Request {
    std::string operation;
    std::string envelope;
};

struct QuestionResponse {
    std::string questionId;
    std::string value;
};

Request logOn(const std::string& userName, const std::string& password);
Request logOff();
Request getServiceAttributes();
Request setReadingSystemAttributes();
Request getQuestions(const QuestionResponse& response);
Request getContentMetadata(const std::string& contentId);
Request issueContent(const std::string& contentId);
Request getContentResources(const std::string& contentId);

/// The maker's name that services are told; an empty one stands for the default. Set it while no book is loading.
void setManufacturer(std::string name);

} // namespace ust::dodp
