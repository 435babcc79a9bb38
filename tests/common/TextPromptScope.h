// Answers the text questions of the message service through a function for one test; boxes,
// questions and balloons still reach the service installed before it (a recording one, say).
#pragma once

#include "platform/MessageService.h"

#include <functional>

namespace testsupport {

// Prompt gets the caption, the prompt and the start text in Value; true with Value = the answer.
using TextPrompt = std::function<bool(const QString& Caption, const QString& Prompt, QString& Value)>;

class TextPromptScope final : public platform::MessageService {
public:
    explicit TextPromptScope(TextPrompt Prompt)
        : Prompt_(std::move(Prompt)), Previous_(platform::InstallMessageService(this))
    {
    }
    ~TextPromptScope() override { platform::InstallMessageService(Previous_); }
    TextPromptScope(const TextPromptScope&) = delete;
    TextPromptScope& operator=(const TextPromptScope&) = delete;

    void ShowMessage(platform::MessageKind Kind, const QString& Caption, const QString& Text) override
    {
        next().ShowMessage(Kind, Caption, Text);
    }
    platform::MessageButton Ask(const platform::QuestionRequest& Request) override
    {
        return next().Ask(Request);
    }
    void ShowBalloon(const platform::BalloonRequest& Request) override { next().ShowBalloon(Request); }
    void CloseBalloon() override { next().CloseBalloon(); }
    std::optional<QString> AskText(const platform::TextQuestionRequest& Request) override
    {
        QString value = Request.Value;
        if (!Prompt_(Request.Caption, Request.Prompt, value))
            return std::nullopt;
        return value;
    }

private:
    // The service before this one; with none installed before, the program's own.
    platform::MessageService& next()
    {
        if (Previous_)
            return *Previous_;
        platform::InstallMessageService(nullptr);
        platform::MessageService& own = platform::CurrentMessageService();
        platform::InstallMessageService(this);
        return own;
    }

    TextPrompt Prompt_;
    platform::MessageService* Previous_;
};

} // namespace testsupport
