#include "app/TraceOutput.h"

#include <string>

#include "engine/services/Trace.h"

namespace app {

TraceOutput::TraceOutput(std::FILE* out) {
    engine::Trace::SetSink(
        [this, out](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            std::string line =
                engine::Trace::ToJson(clock_ ? clock_->Frame() : lastFrame_,
                                      clock_ ? clock_->RealTime() : lastTime_, event, fields);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
            // A reader of a pipe sees each event as it happens, and a killed run keeps every line.
            std::fflush(out);
        });
}

void TraceOutput::Unfollow() {
    if (!clock_) return;
    lastFrame_ = clock_->Frame();
    lastTime_ = clock_->RealTime();
    clock_ = nullptr;
}

TraceOutput::~TraceOutput() { engine::Trace::SetSink({}); }

}  // namespace app
