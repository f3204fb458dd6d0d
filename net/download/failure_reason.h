// The reasons a picture or a page could not be had, as the user reads them.
//
// Every failure carries one of these; the terminal prints it on the
// picture's line, the window shows it in a tool tip or the status bar.
#pragma once

#include <string_view>

#include "text/text_operations.h"

namespace yj {

// "HTTP 404" (the status number, then the reason phrase when one is given).
std::string ReasonHttpStatus(int status, std::string_view phrase = {});
// A system error: disk full, permission denied, connection refused, ... in
// words, falling back to strerror's text.
std::string ReasonFromErrno(int error);
// "不是图片（text/html）": the body is no picture; names the declared type.
std::string ReasonNotImage(std::string_view declaredType);

// Fixed reasons.
std::string ReasonTimeout();         // no byte for the receive time-out
std::string ReasonConnectTimeout();  // the connection was not made in time
std::string ReasonTooSlow();         // under the low-speed limit
std::string ReasonBrokenOff();       // the connection ended before the body was complete
std::string ReasonTooLong();         // more bytes than announced
std::string ReasonHostNotFound();
std::string ReasonCertificate();   // the server's certificate is not trusted
std::string ReasonNoTls();         // https:// to a server that answers in plain HTTP
std::string ReasonTlsHandshake();  // TLS could not be agreed on
std::string ReasonTooManyRedirects();
std::string ReasonInsecureRedirect();  // HTTPS redirected to plain HTTP
std::string ReasonPageTooBig();
std::string ReasonBadAddress();
std::string ReasonBadAnswer();       // not HTTP, or a head that makes no sense
std::string ReasonNoLength();        // no usable length: the answer cannot be checked complete
std::string ReasonResumeMismatch();  // the server's range does not fit the partial file

}  // namespace yj
