// The reasons a picture or a page could not be had, as the user reads them.
//
// Every failure carries one of these (GBK text); the terminal prints it on the
// picture's line, the window shows it in a tool tip or the status bar.
#pragma once

#include <string_view>

#include "text/gbk_text.h"

namespace yj {

// "HTTP 404" (the status number, then the reason phrase when one is given).
Text ReasonHttpStatus(int status, std::string_view phrase = {});
// A system error: disk full, permission denied, connection refused, ... in
// words, falling back to strerror's text.
Text ReasonFromErrno(int error);
// "不是图片（text/html）": the body is no picture; names the declared type.
Text ReasonNotImage(std::string_view declaredType);

// Fixed reasons.
Text ReasonTimeout();         // no byte for the receive time-out
Text ReasonConnectTimeout();  // the connection was not made in time
Text ReasonTooSlow();         // under the low-speed limit
Text ReasonBrokenOff();       // the connection ended before the body was complete
Text ReasonTooLong();         // more bytes than announced
Text ReasonHostNotFound();
Text ReasonCertificate();   // the server's certificate is not trusted
Text ReasonNoTls();         // https:// to a server that answers in plain HTTP
Text ReasonTlsHandshake();  // TLS could not be agreed on
Text ReasonTooManyRedirects();
Text ReasonInsecureRedirect();  // HTTPS redirected to plain HTTP
Text ReasonPageTooBig();
Text ReasonBadAddress();
Text ReasonBadAnswer();       // not HTTP, or a head that makes no sense
Text ReasonNoLength();        // no usable length: the answer cannot be checked complete
Text ReasonResumeMismatch();  // the server's range does not fit the partial file

}  // namespace yj
