// The class library's plain event: a handler told which object raised it.
#pragma once

#include "Object.h"

#include <functional>

using TNotifyEvent = std::function<void(TObject* Sender)>;
