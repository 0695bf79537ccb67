#pragma once
// What a launch asks of the application: files to open, a manuscript to open, a note to
// capture, a new document. A second launch hands its request to the running instance, which
// carries it out as if it had been started with it.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell {

struct CommandLineRequest {
    QStringList files; // absolute paths
    // Present when asked for; empty means "let the author choose".
    std::optional<QString> openManuscript;
    std::optional<QString> captureNote;
    std::optional<QString> manuscript; // the manuscript a captured note goes to
    std::optional<QString> noteTitle;

    // Parses the arguments (without the program name); relative file paths are resolved against
    // `workingDirectory`. Unknown options give an error text.
    static std::optional<CommandLineRequest> parse(const QStringList& arguments, const QString& workingDirectory,
                                                   QString* error = nullptr);

    // Whether the request can be carried out without showing a window (a capture with its text).
    bool runsWithoutWindow() const { return captureNote && !captureNote->isEmpty(); }
    bool isEmpty() const
    {
        return files.isEmpty() && !openManuscript && !captureNote;
    }

    QJsonObject toJson() const;
    static CommandLineRequest fromJson(const QJsonObject& object);
    bool operator==(const CommandLineRequest&) const = default;

    static QString helpText();
};

} // namespace mirefell
