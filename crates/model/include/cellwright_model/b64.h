#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding) is the base library's; the workbook's
// binary parts (pictures, VBA projects, password hashes) are written and read with it.

#include "plv_base/base64.h"

namespace cellwright_model {
namespace b64 = plv_base::base64;
}  // namespace cellwright_model
