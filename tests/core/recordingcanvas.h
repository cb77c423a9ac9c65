#pragma once

#include "publish/printcanvas.h"
#include "text/failure.h"

#include <string>
#include <vector>

namespace velquon {

// A print canvas that keeps what was drawn, sheet by sheet.
class RecordingCanvas : public PrintCanvas
{
public:
    struct Text
    {
        QPoint at;
        QRect clip;
        std::string text; // short cell texts stay inside the string, so recording is cheap
    };
    struct Outline
    {
        QRect rect;
        int penWidth;
    };
    struct Code
    {
        QRect box;
        std::string data;
    };
    struct Sheet
    {
        std::vector<Text> texts;
        std::vector<Outline> outlines;
        std::vector<Code> codes;
        int resets = 0;
    };

    explicit RecordingCanvas(const DeviceMetrics &device)
        : device(device)
    {}

    DeviceMetrics device;
    std::vector<Sheet> sheets{1};
    // Sheet (from 0) whose start the device refuses, or -1.
    int refuseSheet = -1;

    DeviceMetrics metrics() const override { return device; }
    void newPage() override
    {
        if (int(sheets.size()) == refuseSheet)
            throw Failure(QStringLiteral("sheet refused"));
        sheets.emplace_back();
    }
    void resetStyle() override
    {
        m_penWidth = 1;
        textHeight = 0;
        ++sheets.back().resets;
    }
    int penWidth() const override { return m_penWidth; }
    void setPenWidth(int width) override { m_penWidth = width; }
    void drawText(QPoint at, const QRect &clip, QByteArrayView text) override
    {
        sheets.back().texts.push_back({at, clip, std::string(text.data(), text.size())});
    }
    void drawOutline(const QRect &outline) override
    {
        sheets.back().outlines.push_back({outline, m_penWidth});
    }
    void setTextHeight(int pixels) override { textHeight = pixels; }
    void drawCode(const QRect &box, QByteArrayView data) override
    {
        sheets.back().codes.push_back({box, std::string(data.data(), data.size())});
    }
    // The text height last set since the last reset; 0 for the grid's font.
    int textHeight = 0;

private:
    int m_penWidth = 1;
};

} // namespace velquon
