#include "backends/web/WebAudio.h"

#include <emscripten.h>

#include <memory>

#include "backends/mix/MixCore.h"

namespace backends {
namespace {

// The page's one mixer, made at the audio context's rate once the context exists.
std::unique_ptr<MixCore> mixer;
std::vector<float> block;

}  // namespace
}  // namespace backends

// Called by the audio graph for each block: the mixed frames, interleaved stereo.
extern "C" EMSCRIPTEN_KEEPALIVE float* rollpaint_audio_mix(int frames, int rate) {
    using namespace backends;
    if (!mixer) mixer = std::make_unique<MixCore>(rate);
    block.resize(static_cast<std::size_t>(frames) * 2);
    mixer->Mix(block.data(), frames);
    return block.data();
}

// clang-format off
EM_JS(void, rollpaint_audio_install, (), {
    var start = function() {
        if (Module.rollpaintAudio) return;
        var AudioContextType = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextType) return;
        var context = new AudioContextType({latencyHint: "interactive"});
        var frames = 2048;
        var processor = context.createScriptProcessor(frames, 0, 2);
        var analyser = context.createAnalyser();
        processor.onaudioprocess = function(event) {
            var out = event.outputBuffer;
            var mixed = Module._rollpaint_audio_mix(out.length, context.sampleRate) >> 2;
            var left = out.getChannelData(0), right = out.getChannelData(1);
            for (var i = 0; i < out.length; ++i) {
                left[i] = HEAPF32[mixed + 2 * i];
                right[i] = HEAPF32[mixed + 2 * i + 1];
            }
        };
        processor.connect(analyser);
        analyser.connect(context.destination);
        Module.rollpaintAudio = {context: context, analyser: analyser, processor: processor};
        if (document.visibilityState !== "visible") context.suspend();
    };
    ["pointerdown", "touchend", "keydown"].forEach(function(type) {
        window.addEventListener(type, start, {capture: true, passive: true});
    });
    document.addEventListener("visibilitychange", function() {
        var audio = Module.rollpaintAudio;
        if (!audio) return;
        if (document.visibilityState === "visible") audio.context.resume(); else audio.context.suspend();
    });
});
// clang-format on

namespace backends {

WebAudio::WebAudio() { rollpaint_audio_install(); }

void WebAudio::Update(const std::vector<engine::Voice>& playing) {
    // Before the graph exists the clips are still read, so they are decoded by then.
    std::vector<Voice> voices = PlayingVoices(playing);
    if (mixer) mixer->Publish(std::move(voices));
}

}  // namespace backends
