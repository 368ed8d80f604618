#pragma once

#include <cstdint>
#include <string_view>

namespace kt41::service {

// What the main window's connection panel says: not connected, connected with
// the controller answering, or connected with its last exchange unanswered.
// The outcome of every exchange reaches it as the progress code that ends the
// operation; the next good exchange makes a silent controller answering again.
// A controller that answers with a refusal (an exception reply) is answering:
// the line works, the request was refused.
class LineStatus {
public:
    enum class State { Closed, Answering, Silent };

    // The connection was made: the controller answered.
    void Opened() { state_ = State::Answering; }
    void Closed() { state_ = State::Closed; }
    // A progress code as the window receives it; refused: the driver's word
    // that a failed call was refused rather than unanswered. Codes that end no
    // exchange, and every code while closed, change nothing. True when the
    // state changed.
    bool Progress(int code, std::uint32_t lParam, bool refused);

    State Current() const { return state_; }
    // "Не подключено", "Подключено", "Нет ответа" (catalogue/ConnectionTexts.h).
    std::string_view Text() const { return TextOf(state_); }
    static std::string_view TextOf(State state);

private:
    State state_ = State::Closed;
};

// Whether the progress code ends an exchange with the controller and carries
// its outcome (the "... Ok." / "... Ошибка." codes, but not the export's 17).
bool EndsAnExchange(int code);

} // namespace kt41::service
