/*
 * Percent-encodes each byte of 0x80 or above as "%XX" of that byte's value (0xB0 gives "%B0") and
 * keeps lower bytes; an all-ASCII address returns unchanged.
 */
#include "net/download/picture_address.h"



namespace yj {

std::string EncodeAddressForWire(const std::string& gbkAddress) {
  bool ascii = true;
  for (unsigned char byte : gbkAddress) ascii = ascii && byte < 0x80;
  if (ascii) return gbkAddress;

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string wire;
  for (unsigned char byte : gbkAddress) {
    if (byte < 0x80) {
      wire += static_cast<char>(byte);
    } else {
      wire += '%';
      wire += kHex[byte >> 4];
      wire += kHex[byte & 0x0F];
    }
  }
  return wire;
}

}  // namespace yj
