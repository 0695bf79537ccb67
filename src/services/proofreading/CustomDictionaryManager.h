#pragma once

// The author's own words: names of characters and places, invented words, spellings of the
// author's own. The list is kept sorted under the settings key
// "Lorvane.CustomDictionary.LearnedWords"; every word added is taught to the spell checker and
// every word removed is forgotten by it, so underlining and the analysis agree with the list.
//
// The list and its changes belong to the GUI thread. Imports read their file and exports
// write theirs on a worker thread; a failed import changes nothing, because the whole file is
// read (and decoded) before the first word is learned.

#include "platform/Expected.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mirefell {

class Settings;
class SpellChecker;

struct DictionaryFileError {
    QString message; // shown to the author
};

// The file a temporary export wrote, or why it could not.
struct DictionaryExportResult {
    QString path;
    std::optional<DictionaryFileError> error;
    explicit operator bool() const { return !error.has_value(); }
};

class CustomDictionaryManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList learnedWords READ learnedWords NOTIFY learnedWordsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:

    static CustomDictionaryManager& shared();
    // Loads the list at once.
    CustomDictionaryManager(SpellChecker& spellChecker, Settings& settings, QObject* parent = nullptr);

    const QStringList& learnedWords() const { return m_learnedWords; }
    bool isLoading() const { return m_isLoading; }

    void loadLearnedWords();
    // Trims white space and line breaks; skips empty words and case variants of listed ones.
    void learnWord(const QString& word);
    // Removes every case variant of `word`, and has the checker forget each of them.
    void unlearnWord(const QString& word);
    void clearAllWords();
    bool isWordLearned(const QString& word) const;

    // The text form: the words joined by line feeds, UTF-8, written atomically.
    static QByteArray textForm(const QStringList& words);
    // The JSON form: one compact array of strings.
    static QByteArray jsonForm(const QStringList& words);

    QCoro::Task<Expected<void, DictionaryFileError>> exportDictionary(QString path);
    QCoro::Task<DictionaryExportResult> createTemporaryTextExport();
    QCoro::Task<Expected<void, DictionaryFileError>> importDictionary(QString path);
    QCoro::Task<Expected<void, DictionaryFileError>> exportDictionaryAsJSON(QString path);
    QCoro::Task<Expected<void, DictionaryFileError>> importDictionaryFromJSON(QString path);

    // The words of a text-form file in file order: split at every line break, trimmed of
    // spaces and tabs, empty lines dropped. Fails for bytes that are not UTF-8.
    static Expected<QStringList, DictionaryFileError> wordsFromText(const QByteArray& bytes, const QString& fileName);
    // The strings of a JSON array of strings; fails for anything else.
    static Expected<QStringList, DictionaryFileError> wordsFromJSON(const QByteArray& bytes);

signals:
    void learnedWordsChanged();
    void isLoadingChanged(bool);

private:
    void setLearnedWords(QStringList words);
    void saveLearnedWords();
    void followStoredValue();
    void learnAll(const QStringList& words);
    QCoro::Task<Expected<void, DictionaryFileError>> writeFile(QString path, QByteArray bytes);

    SpellChecker& m_spellChecker;
    Settings& m_settings;
    QStringList m_learnedWords;
    bool m_isLoading = false;
};

} // namespace mirefell
