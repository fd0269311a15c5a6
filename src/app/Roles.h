#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace app {

// What the object holding a role must carry for the code that reaches it.
enum class RoleNeeds { Object, Button, Label, Animator };

struct DeclaredRole {
    std::string_view name;
    RoleNeeds needs;
};

// Every interface role the app reaches by name. Loading content checks that exactly one interface
// object holds each, carrying what the role needs, and that no object names another role.
inline constexpr std::array kRoles = {
    DeclaredRole{"playArea", RoleNeeds::Object},
    DeclaredRole{"levelLabel", RoleNeeds::Label},
    DeclaredRole{"playPanel", RoleNeeds::Object},
    DeclaredRole{"settingsButton", RoleNeeds::Button},
    DeclaredRole{"skipButton", RoleNeeds::Button},
    DeclaredRole{"winText", RoleNeeds::Object},
    DeclaredRole{"winPanel", RoleNeeds::Object},
    DeclaredRole{"winPanelFirstGroup", RoleNeeds::Object},
    DeclaredRole{"winPanelSecondGroup", RoleNeeds::Object},
    DeclaredRole{"nextButton", RoleNeeds::Button},
    DeclaredRole{"transition", RoleNeeds::Animator},
    DeclaredRole{"settingsPanel", RoleNeeds::Object},
    DeclaredRole{"closeSettingsButton", RoleNeeds::Button},
    DeclaredRole{"soundButton", RoleNeeds::Button},
    DeclaredRole{"musicButton", RoleNeeds::Button},
    DeclaredRole{"pushButton", RoleNeeds::Button},
    DeclaredRole{"facebookButton", RoleNeeds::Button},
    DeclaredRole{"twitterButton", RoleNeeds::Button},
    DeclaredRole{"moreGamesButton", RoleNeeds::Button},
    DeclaredRole{"privacyButton", RoleNeeds::Button},
    DeclaredRole{"requestPanel", RoleNeeds::Animator},
    DeclaredRole{"rewardPanel", RoleNeeds::Animator},
    DeclaredRole{"Close", RoleNeeds::Button},
    DeclaredRole{"watchButton", RoleNeeds::Button},
    DeclaredRole{"banner", RoleNeeds::Object},
    DeclaredRole{"consent", RoleNeeds::Object},
    DeclaredRole{"consentPanel", RoleNeeds::Object},
    DeclaredRole{"policyButton", RoleNeeds::Button},
    DeclaredRole{"acceptButton", RoleNeeds::Button},
    DeclaredRole{"exitButton", RoleNeeds::Button},
    DeclaredRole{"adOverlay", RoleNeeds::Object},
    DeclaredRole{"adTitle", RoleNeeds::Label},
    DeclaredRole{"adCountdown", RoleNeeds::Label},
    DeclaredRole{"adClose", RoleNeeds::Button},
    DeclaredRole{"quitPanel", RoleNeeds::Object},
    DeclaredRole{"quitYesButton", RoleNeeds::Button},
    DeclaredRole{"quitNoButton", RoleNeeds::Button},
    DeclaredRole{"focusRing", RoleNeeds::Object},
    DeclaredRole{"saveNotice", RoleNeeds::Object},
};

// kRoles.size() when the name is not declared. An index, not a pointer, because it is also
// evaluated at compile time, where GCC's sanitizers make pointer comparisons non-constant.
constexpr std::size_t RoleIndex(std::string_view name) {
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        if (kRoles[i].name == name) return i;
    }
    return kRoles.size();
}

inline const DeclaredRole* FindRole(std::string_view name) {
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
