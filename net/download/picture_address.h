// Picture addresses as a browser sends them.
#pragma once

#include <string>

#include "text/text_operations.h"

namespace yj {

// The GBK address with every byte run outside ASCII turned into percent-encoded
// UTF-8 ("图" -> "%E5%9B%BE"); an ASCII address comes back byte for byte.
std::string EncodeAddressForWire(const std::string& gbkAddress);

}  // namespace yj
