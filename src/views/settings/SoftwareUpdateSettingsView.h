#pragma once
// The "Updates" settings page: the installed version, "Check Now" with the outcome of the last
// check, the automatic-check switch, and the update policy.

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace mirefell {

class SoftwareUpdater;
struct SoftwareUpdateCheckResult;

class SoftwareUpdateSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareUpdateSettingsView(SoftwareUpdater& updater, QWidget* parent = nullptr);

    static QString sameMajorUpdateText(std::optional<qint64> major);
    // The window-modal notice of a newer version found by an automatic check: its version and
    // notes, "Download Page" (opens it in the browser) and "Later". Deleted when closed.
    static QMessageBox* presentUpdateFound(QWidget* parent, const SoftwareUpdateCheckResult& result);

private:
    void showResult(const SoftwareUpdateCheckResult& result);

    SoftwareUpdater& m_updater;
    QPushButton* m_checkNow;
    QCheckBox* m_automatic;
    QLabel* m_result;
};

} // namespace mirefell
