/// Turns the text of a reply into its answer. Missing elements are no error: their members keep their defaults.
#pragma once

#include "providers/dodp/protocol/answers.h"

namespace bs::dodp::dodpXmlResponseReader {

/// For the operations that answer yes or no; the answer stands in the element `operation` + "Result".
Bool readBool(const QString& reply, const QString& operation);

/// The leaves below "serviceAttributes" become settings, and those two levels below a child the settings of a
/// sub-group with the child's name.
ServiceAttributes getServiceAttributes(const QString& reply);
ContentList getContentList(const QString& reply);
Metadata getContentMetadata(const QString& reply);
ContentResources getContentResources(const QString& reply);
/// A reply without any question is a fault.
Question getQuestions(const QString& reply);

} // namespace bs::dodp::dodpXmlResponseReader
