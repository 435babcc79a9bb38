// The one exception type of the map engine: what() is the human text that the program
// shows after "Ошибка: ".
#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

class MapEngineError : public std::runtime_error {
public:
    explicit MapEngineError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace engine
