#pragma once

namespace engine {

class Prefs;
class Device;
class AdNetwork;
class Analytics;

// Where components find the platform services. The app (or a test) installs them; each getter
// falls back to a null service that does nothing harmful, so a missing service never crashes.
struct Services {
    static Prefs& GetPrefs();
    static Device& GetDevice();
    static AdNetwork& GetAdNetwork();
    static Analytics& GetAnalytics();

    // Installs services; a nullptr argument restores the null service. Not owned.
    static void Install(Prefs* prefs, Device* device, AdNetwork* ads, Analytics* analytics);
};

}  // namespace engine
