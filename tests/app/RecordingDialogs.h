#pragma once
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "Dialogs.h"

// Records every box the window shows and answers the open dialog from a
// script (a cancel when the script has run out).
class RecordingDialogs final : public Dialogs {
 public:
  struct Box {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    Icon icon = Icon::None;
  };

  std::vector<Box> boxes;
  std::deque<QString> files;     // an empty name cancels the dialog
  std::vector<QString> filters;  // the filter of every open dialog shown
  // The save dialog's answers (an empty name cancels it), and what every
  // save dialog shown was given.
  std::deque<QString> saveFiles;
  struct SaveDialog {
    QString filter;
    QString suggestedName;
  };
  std::vector<SaveDialog> saveDialogs;
  // The answers to questions for a number (nothing cancels), and what each
  // question asked.
  std::deque<std::optional<int>> numbers;
  std::vector<QString> numberLabels;

  void ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) override {
    boxes.push_back({parent, caption, text, icon});
  }

  std::optional<QString> ChooseOpenFile(QWidget* /*parent*/, const QString& filter) override {
    filters.push_back(filter);
    if (files.empty()) return std::nullopt;
    QString file = std::move(files.front());
    files.pop_front();
    if (file.isEmpty()) return std::nullopt;
    return std::optional<QString>(std::move(file));
  }

  std::optional<QString> ChooseSaveFile(QWidget* /*parent*/, const QString& filter,
                                        const QString& suggestedName) override {
    saveDialogs.push_back({filter, suggestedName});
    if (saveFiles.empty()) return std::nullopt;
    QString file = std::move(saveFiles.front());
    saveFiles.pop_front();
    if (file.isEmpty()) return std::nullopt;
    return std::optional<QString>(std::move(file));
  }

  std::optional<int> AskNumber(QWidget* /*parent*/, const QString& /*caption*/,
                               const QString& label, int /*value*/, int /*min*/,
                               int /*max*/) override {
    numberLabels.push_back(label);
    if (numbers.empty()) return std::nullopt;
    const std::optional<int> n = numbers.front();
    numbers.pop_front();
    return n;
  }

  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }
};
