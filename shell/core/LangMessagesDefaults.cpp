/*
 * Defines the default-message table; the extern declaration first gives this namespace-scope const
 * array external linkage.
 */
#include "LangMessages.h"

namespace vespera::detail {

extern const char* const kDefaultMessages[kMessageCount];
const char* const kDefaultMessages[kMessageCount] = {};

}  // namespace vespera::detail
