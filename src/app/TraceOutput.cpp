#include "app/TraceOutput.h"

#include <string>

#include "engine/services/Trace.h"

namespace app {

TraceOutput::TraceOutput(std::FILE* out) {
    engine::Trace::SetSink([this, out](std::string_view event,
                                       std::initializer_list<engine::TraceField> fields) {
        std::string line = engine::Trace::ToJson(clock_ ? clock_->Frame() : 0,
                                                 clock_ ? clock_->RealTime() : 0, event, fields);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        // A reader of a pipe sees each event as it happens, and a killed run keeps every line.
        std::fflush(out);
    });
}

TraceOutput::~TraceOutput() { engine::Trace::SetSink({}); }

}  // namespace app
