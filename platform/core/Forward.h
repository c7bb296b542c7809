#pragma once
// Forward declarations of platform/core, for headers that only pass these types along.

#include <memory>

namespace core {
struct Error;
template <typename T> class Result;
class Value;
struct Date;
class Clock;
class RunLoop;
class Timer;
using TimerPtr = std::shared_ptr<Timer>;
class Observation;
class NotificationCenter;
struct Notification;
class RandomSource;
class Config;
class Resources;
class SystemInfo;
} // namespace core
