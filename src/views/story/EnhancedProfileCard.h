#pragma once

#include "views/components/SelectableCardButton.h"
#include "views/components/StoryBibleCardContent.h"

namespace mirefell {

class ProfileAvatar;
class ThemeLabel;
class TypeBadge;

// One entity profile as a selectable row card: avatar, name (with a pin when pinned), type
// badge with the role when it has one, the description on one line, and a chevron. Emits
// clicked() when tapped.
class EnhancedProfileCard : public SelectableCardButton {
    Q_OBJECT
public:
    EnhancedProfileCard(const ProfileCardContent& profile, bool isSelected, QWidget* parent = nullptr);

    const ProfileCardContent& profile() const { return m_profile; }
    ProfileAvatar* avatar() const { return m_avatar; }
    TypeBadge* typeBadge() const { return m_typeBadge; }
    // Present only for a pinned profile / a profile with a role / a non-empty description.
    QWidget* pinIcon() const { return m_pin; }
    ThemeLabel* roleLabel() const { return m_role; }
    ThemeLabel* descriptionLabel() const { return m_description; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProfileCardContent m_profile;
    ProfileAvatar* m_avatar;
    TypeBadge* m_typeBadge;
    QWidget* m_pin = nullptr;
    ThemeLabel* m_role = nullptr;
    ThemeLabel* m_description = nullptr;
};

} // namespace mirefell
