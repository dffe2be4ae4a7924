/// Walks XML with three callbacks, each of which may be empty. Element names come as written, prefix included. Reading
/// stops quietly at the first error, since loose NCC and HTML files are read this way. Any thread may call these.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <functional>

namespace qts {

using XmlStartCallback = std::function<void(const QString& name, const QXmlStreamAttributes& attributes)>;
using XmlTextCallback = std::function<void(const QString& text)>;
using XmlEndCallback = std::function<void(const QString& name)>;

bool readXmlText(const QString& xml, const XmlStartCallback& onStart, const XmlTextCallback& onText = {},
                 const XmlEndCallback& onEnd = {});

/// The file is read in the encoding that it declares, by the engine's rule for a book's markup (`ust_markup_toUtf8`):
/// its XML declaration, or a `meta` element's charset or `http-equiv` Content-Type, so that a book's metadata reads as
/// the reader shows the book. False only when the file cannot be opened.
bool readXmlFile(const QString& path, const XmlStartCallback& onStart, const XmlTextCallback& onText = {},
                 const XmlEndCallback& onEnd = {});
/// The same over a file's bytes, read already. True only when they are well formed to their end: what came before an
/// error has been handed to the callbacks all the same.
bool readXmlBytes(const QByteArray& bytes, const XmlStartCallback& onStart, const XmlTextCallback& onText = {},
                  const XmlEndCallback& onEnd = {});
/// The same over the file's first bytes alone, for what a document that may be large says of itself at its start.
bool readXmlFileStart(const QString& path, qint64 bytes, const XmlStartCallback& onStart,
                      const XmlTextCallback& onText = {}, const XmlEndCallback& onEnd = {});

} // namespace qts
