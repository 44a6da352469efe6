/*
 * Draws the trash and dice icons at fixed heights, shifted sideways by hitBoxLeft, with offsets
 * that centre each shape in a box 22 pixels wide.
 */
#include "Controls/TapTimelineIcons.h"

void drawTrashIcon (juce::Graphics& g, float hitBoxLeft)
{
    const float x0 = hitBoxLeft + 6.16f; // left end of the can's top edge
    const float canWidth = 9.68f;

    g.drawLine (x0 - 1.452f, 12.304f, x0 + 11.132f, 12.304f, 1.3f);               // lid
    g.drawRoundedRectangle (x0 + 3.1944f, 8.3616f, 3.2912f, 2.7104f, 1.0f, 1.2f); // handle

    juce::Path body;
    body.startNewSubPath (x0, 12.304f);
    body.lineTo (x0 + canWidth, 12.304f);
    body.lineTo (x0 + 8.3248f, 22.16f);
    body.lineTo (x0 + 1.3552f, 22.16f);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (const float fraction : { 0.3f, 0.5f, 0.7f }) // ribs
        g.drawLine (x0 + canWidth * fraction, 14.768f, x0 + canWidth * fraction, 20.312f, 1.1f);
}

void drawDiceIcon (juce::Graphics& g, float hitBoxLeft)
{
    constexpr float side = 14.08f;
    // The face leaves 3.96 on either side (3.96 + 14.08 + 3.96 = 22) and is centred on y 16,
    // halfway between 5 and 27.
    const juce::Rectangle<float> face (hitBoxLeft + 3.96f, 8.96f, side, side);
    g.drawRoundedRectangle (face, 0.22f * side, 1.3f);

    constexpr float pip = 0.17f * side;
    const juce::Point<float> pips[] = {
        { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.5f, 0.5f }, { 0.28f, 0.72f }, { 0.72f, 0.72f }
    };
    // Pips are given by their centres as fractions of the side, so half a diameter comes off to
    // reach the ellipse's corner.
    for (const auto& p : pips)
        g.fillEllipse (face.getX() + p.x * side - pip / 2.0f, face.getY() + p.y * side - pip / 2.0f, pip, pip);
}
