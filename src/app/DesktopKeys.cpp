/*
 * Polls the confirm and back keys once per Update and passes them to the callbacks; a callback
 * left empty is skipped.
 */
#include "app/DesktopKeys.h"

#include "engine/loop/Input.h"

namespace app {

void DesktopKeys::Update() {
    using engine::Input;
    using engine::Key;
    if (Input::GetKeyDown(Key::Confirm) && press) press("nextButton");
    if (Input::GetKeyDown(Key::Back)) {
        if (settingsOpen && settingsOpen()) {
            if (press) press("closeSettingsButton");
        } else if (quit) {
            quit();
        }
    }
}

}  // namespace app
