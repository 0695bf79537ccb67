#pragma once
// "Acknowledgments": the open-source components this build uses, each with its licence notice.
// A component's full notice comes from the copyright file its Debian package installs, read
// off the GUI thread when its detail opens.

#include <QDialog>
#include <QUuid>

#include <vector>

class QLabel;
class QStackedWidget;
class QPlainTextEdit;

namespace mirefell {

struct OpenSourceLibrary {
    QUuid id = QUuid::createUuid();
    QString name;
    QString description;
    QString license;
    QString copyright;
    QString url;
    QString terms;        // begins with two line breaks
    QString noticeFile;   // the installed copyright file with the complete notice
    QString licenseText() const { return license + QStringLiteral("\n\n") + copyright + terms; }
};

class AcknowledgmentsView : public QDialog {
    Q_OBJECT
public:
    explicit AcknowledgmentsView(QWidget* parent = nullptr);
    static std::vector<OpenSourceLibrary> libraries();

    // Shows the notice of the row'th library; back returns to the list.
    void openDetail(int row);
    QPlainTextEdit* noticeView() const { return m_notice; }

private:
    QStackedWidget* m_stack;
    QPlainTextEdit* m_notice = nullptr;
    QLabel* m_detailTitle = nullptr;
    QLabel* m_detailDescription = nullptr;
    QLabel* m_detailLink = nullptr;
    quint64 m_generation = 0;
};

} // namespace mirefell
