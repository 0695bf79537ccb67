#pragma once
// "Acknowledgments": the open-source components this build uses, each with its licence notice.
// The licences' terms are texts built into the program (data/licenses), so every notice is
// complete whatever the machine has installed.

#include <QDialog>
#include <QUuid>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QScrollArea;
class QTextEdit;

namespace mirefell {

struct OpenSourceLibrary {
    QUuid id = QUuid::createUuid();
    QString name;
    QString description;
    QString license;
    QString copyright;
    QString url;
    QString terms; // the licence's complete terms; begins with two line breaks
    QString licenseText() const { return license + QStringLiteral("\n\n") + copyright + terms; }
};

class AcknowledgmentsView : public QDialog {
    Q_OBJECT
public:
    explicit AcknowledgmentsView(QWidget* parent = nullptr);
    static std::vector<OpenSourceLibrary> libraries();

    // Shows the notice of the row'th library; back returns to the list.
    void openDetail(int row);
    // Back from a notice to the list, on the row it was opened from.
    void showList();
    bool showsDetail() const;
    QListWidget* list() const { return m_list; }
    QPushButton* backButton() const { return m_back; }
    QTextEdit* noticeView() const { return m_notice; }
    // The notice page's one scroll view: heading, link, divider and notice scroll together.
    QScrollArea* detailScroll() const { return m_detailScroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStackedWidget* m_stack;
    QListWidget* m_list = nullptr;
    QPushButton* m_back = nullptr;
    QTextEdit* m_notice = nullptr;
    QScrollArea* m_detailScroll = nullptr;
    QLabel* m_detailTitle = nullptr;
    QLabel* m_detailDescription = nullptr;
    QLabel* m_detailLink = nullptr;
};

} // namespace mirefell
