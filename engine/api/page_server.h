/// A small HTTP server on the loopback interface, through which an ordinary browser can drive the engine.
///
/// "/" gives the current page. "/command/argument/" runs a script command and redirects to "/"; with "/no-redir" in
/// front it gives the reply instead. A "?" in an argument stands for "/". Requests from other sites are refused.
#pragma once

namespace ust {

/// Serves on the calling thread until it is stopped, having taken over the host's stream and page-load callbacks.
/// False when a server is running or the port cannot be had.
bool runPageServer(int port);

/// Any thread may call it. The server ends shortly afterwards.
bool stopPageServer();

} // namespace ust
