/// Lets the host parse XML with a parser of its own and feed the events to the engine. A key names one parse.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The callback parses the stream of the key, and delivers its events before it returns.
void ust_xml_setOnLoad(long (*callback)(unsigned long key));
/// Removes the callback; false while a parse is open.
bool ust_xml_releaseOnLoad(void);

/// `attributes` holds names and values in turn and ends with null. Events for an unknown key are ignored.
bool ust_xml_external_startElement(int key, const char* name, const char** attributes);
bool ust_xml_external_endElement(int key, const char* name);
bool ust_xml_external_characters(int key, const char* text);

#ifdef __cplusplus
}
#endif
