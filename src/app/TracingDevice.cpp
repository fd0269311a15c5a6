/*
 * Traces URL openings and quit requests, each before the wrapped device acts on it.
 */
#include "app/TracingDevice.h"

#include "engine/services/Trace.h"

namespace app {

void TracingDevice::OpenUrl(std::string_view url) {
    engine::Trace::Emit("url", {{"url", url}});
    inner_.OpenUrl(url);
}

void TracingDevice::Quit() {
    engine::Trace::Emit("quit");
    inner_.Quit();
}

}  // namespace app
