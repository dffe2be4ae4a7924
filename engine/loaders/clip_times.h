#pragma once

#include "document/sync_item.h"

namespace ust {

/// Seconds from a SMIL clock value, such as "0:01:02.5", "1:30", "2min" or "1500ms". What cannot be read is 0.
double parseSmilClockValue(std::string_view value);

/// Sets a clip's begin and end from the attributes of an "audio" element, in either of their spellings.
void readClipTimes(Audio& clip, const XML::AttributeList& attributes);

} // namespace ust
