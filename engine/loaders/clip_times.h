#pragma once

#include "document/sync_item.h"

namespace ust {

class Document;

/// Seconds from a SMIL clock value, such as "0:01:02.5", "1:30", "2min" or "1500ms". What cannot be read is 0.
double parseSmilClockValue(std::string_view value);

/// Sets a clip's begin and end from the attributes of an "audio" element, in either of their spellings. A clip without
/// an end ends with its file.
void readClipTimes(Audio& clip, const XML::AttributeList& attributes);

/// Gives each clip that ends with its file that file's length as its end, reading each file once, so that the book's
/// times count it. Clips need their manifest items. A file that cannot be read as MP3 leaves its clips' ends open.
void measureOpenClips(Document& document);

} // namespace ust
