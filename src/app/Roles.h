#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace app {

// What the object holding a role must carry for the code that reaches it.
enum class RoleNeeds { Object, Button, Label, Animator };

struct RoleSpec {
    std::string_view name;
    RoleNeeds needs;
};

// Every interface role the app reaches by name. Loading content checks that exactly one interface
// object holds each, carrying what the role needs, and that no object names another role.
inline constexpr std::array kRoles = {
    RoleSpec{"playArea", RoleNeeds::Object},
    RoleSpec{"levelLabel", RoleNeeds::Label},
    RoleSpec{"playPanel", RoleNeeds::Object},
    RoleSpec{"settingsButton", RoleNeeds::Button},
    RoleSpec{"skipButton", RoleNeeds::Button},
    RoleSpec{"winText", RoleNeeds::Object},
    RoleSpec{"winPanel", RoleNeeds::Object},
    RoleSpec{"winPanelFirstGroup", RoleNeeds::Object},
    RoleSpec{"winPanelSecondGroup", RoleNeeds::Object},
    RoleSpec{"nextButton", RoleNeeds::Button},
    RoleSpec{"transition", RoleNeeds::Animator},
    RoleSpec{"settingsPanel", RoleNeeds::Object},
    RoleSpec{"closeSettingsButton", RoleNeeds::Button},
    RoleSpec{"soundButton", RoleNeeds::Button},
    RoleSpec{"musicButton", RoleNeeds::Button},
    RoleSpec{"pushButton", RoleNeeds::Button},
    RoleSpec{"facebookButton", RoleNeeds::Button},
    RoleSpec{"twitterButton", RoleNeeds::Button},
    RoleSpec{"moreGamesButton", RoleNeeds::Button},
    RoleSpec{"privacyButton", RoleNeeds::Button},
    RoleSpec{"requestPanel", RoleNeeds::Animator},
    RoleSpec{"rewardPanel", RoleNeeds::Animator},
    RoleSpec{"Close", RoleNeeds::Button},
    RoleSpec{"watchButton", RoleNeeds::Button},
    RoleSpec{"banner", RoleNeeds::Object},
    RoleSpec{"consent", RoleNeeds::Object},
    RoleSpec{"consentPanel", RoleNeeds::Object},
    RoleSpec{"policyButton", RoleNeeds::Button},
    RoleSpec{"acceptButton", RoleNeeds::Button},
    RoleSpec{"exitButton", RoleNeeds::Button},
    RoleSpec{"adOverlay", RoleNeeds::Object},
    RoleSpec{"adTitle", RoleNeeds::Label},
    RoleSpec{"adCountdown", RoleNeeds::Label},
    RoleSpec{"adClose", RoleNeeds::Button},
    RoleSpec{"quitPanel", RoleNeeds::Object},
    RoleSpec{"quitYesButton", RoleNeeds::Button},
    RoleSpec{"quitNoButton", RoleNeeds::Button},
    RoleSpec{"focusRing", RoleNeeds::Object},
    RoleSpec{"saveNotice", RoleNeeds::Object},
};

// kRoles.size() when the name is not declared. An index, not a pointer, because it is also
// evaluated at compile time, where GCC's sanitizers make pointer comparisons non-constant.
constexpr std::size_t RoleIndex(std::string_view name) {
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        if (kRoles[i].name == name) return i;
    }
    return kRoles.size();
}

inline const RoleSpec* FindRole(std::string_view name) {
    const std::size_t i = RoleIndex(name);
    return i < kRoles.size() ? &kRoles[i] : nullptr;
}

// A role name checked when compiled: naming a role kRoles does not declare fails to build.
class RoleName {
public:
    // Implicit, so call sites read as the role's name in quotes.
    consteval RoleName(const char* name) : name_(name) {  // NOLINT
        if (RoleIndex(name_) == kRoles.size()) throw "not a role declared in kRoles";
    }
    constexpr std::string_view Name() const { return name_; }

private:
    std::string_view name_;
};

}  // namespace app
