#pragma once
// "Font & Size": the editor font's family (a fixed list, "System" for the system font) and size,
// with a sample line. Every choice reaches the host at once through fontNameChanged /
// fontSizeChanged; "Apply" also hands the final pair to onApply and closes, "Cancel" only closes.
// The sheet keeps no state of its own beyond mirroring what the host sets.

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QPushButton;
class QSlider;

namespace mirefell {

class FontPickerView : public QDialog {
    Q_OBJECT
public:
    // The names offered, in their fixed order ("System" for the system font), each shown by
    // its own name whether or not this machine has the family.
    static QStringList availableFonts();
    static const QList<int> quickSizes;
    static const QString sampleText;

    FontPickerView(double fontSize, const QString& fontName, std::function<void(QString, double)> onApply,
                   QWidget* parent = nullptr);

    double fontSize() const { return m_fontSize; }
    QString fontName() const { return m_fontName; }
    // The host's bound values changed elsewhere.
    void setFontSize(double size);
    void setFontName(const QString& name);

    // What is shown (for the author and for tests).
    QString sizeBadgeText() const;
    QComboBox* familyMenu() const { return m_family; }
    QSlider* sizeSlider() const { return m_slider; }
    QPushButton* quickSizeButton(int size) const;
    // The quick size drawn as chosen, if any.
    std::optional<int> highlightedQuickSize() const;
    QFont sampleFont() const;
    QLabel* sampleLabel() const { return m_sample; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void fontSizeChanged(double size);
    void fontNameChanged(const QString& name);

private:
    void refresh();

    double m_fontSize;
    QString m_fontName;
    std::function<void(QString, double)> m_onApply;
    QComboBox* m_family;
    QStringList m_fonts;
    QLabel* m_badge;
    QSlider* m_slider;
    QList<QPushButton*> m_quick;
    QList<QLabel*> m_quickLabels;
    QLabel* m_sample;
    QScrollArea* m_sampleArea = nullptr;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    bool m_refreshing = false;
};

} // namespace mirefell
