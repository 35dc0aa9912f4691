// meteocast reads its replies through the frame's JSON access.
#pragma once

#include "json_access.h"

namespace meteocast {

using ::Element;
using ::Json;
using ::LoadJsonReply;
using ::Member;
using ::NumberIn;
using ::StringText;
using ::WholeNumber;

} // namespace meteocast
