// The meters' LEDs must look exactly as they always have, at every brightness, size and display scale, and a tick
// repaints only around the LEDs that visibly changed: the screen a meter leaves behind after any run of ticks is the
// picture a full repaint at each of those ticks would have left.
#include "ui/meters/GRLedBar.h"
#include "ui/meters/VULedBar.h"

#include "tests/support/Snapshots.h"
#include "tests/ui/meters/FakeMeterReadings.h"
#include "tests/ui/meters/ReferenceLeds.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using lumo::test::FakeMeterReadings;
using lumo::test::ReferenceLeds;

// Only the rounding of blending a pre-drawn LED instead of filling its circle directly may differ.
constexpr int blendingTolerance = 2;

/** Where a meter is drawn: its size and the scale of the screen it is on. */
struct Surface
{
    const char* name;
    int width, height;
    float scale;
};

const Surface surfaces[] = {
    { "in the window", 48, 272, 1.0f },
    { "in the window on a dense screen", 48, 272, 2.0f },
    { "in the window at 150 %", 48, 272, 1.5f },
    { "taller than the ladder", 48, 400, 1.0f },
    { "scaled down", 30, 150, 1.0f },
    { "tiny at 125 %", 21, 64, 1.25f },
};

/** One of the two meters, with what the reference painter needs to draw it. */
struct MeterKind
{
    const char* name;
    std::function<std::unique_ptr<LedLadder> (FakeMeterReadings&)> make;
    std::function<void (FakeMeterReadings&, float)> publish; // both channels, the right one a little lower
    float quietest, loudest;
    bool bottomUp;
    ReferenceLeds::Colours colours;
};

std::vector<MeterKind> meterKinds()
{
    return {
        { "level",
          [] (FakeMeterReadings& r) { return std::make_unique<VULedBar> (r); },
          [] (FakeMeterReadings& r, float db) { r.publishLevels (db, db - 3.0f); },
          -100.0f,
          6.0f,
          true,
          ReferenceLeds::levelColours() },
        { "reduction",
          [] (FakeMeterReadings& r) { return std::make_unique<GRLedBar> (r); },
          [] (FakeMeterReadings& r, float db) { r.publishReductions (db, db * 0.7f); },
          2.0f,
          -65.0f,
          false,
          ReferenceLeds::reductionColours() },
    };
}

/** A run of readings that sweeps the whole range slowly, jumps about, holds still and stops, so the LEDs pass through
    every brightness rising and falling. Calls tick after every meter tick. */
void playReadings (const MeterKind& kind,
                   FakeMeterReadings& readings,
                   LedLadder& meter,
                   const std::function<void (int tickIndex)>& tick)
{
    juce::Random random (7);
    int index = 0;
    const auto step = [&] (std::optional<float> reading) {
        if (reading.has_value())
            kind.publish (readings, *reading);

        meter.timerCallback();
        tick (index++);
    };
    const auto at = [&] (float proportion) { return kind.quietest + (kind.loudest - kind.quietest) * proportion; };

    for (int i = 0; i <= 160; ++i) // a slow sweep up ...
        step (at ((float) i / 160.0f));

    for (int i = 0; i < 120; ++i) // ... jumps ...
        step (at (random.nextFloat()));

    for (int i = 0; i < 40; ++i) // ... a steady reading ...
        step (at (0.6f));

    for (int i = 0; i < 120; ++i) // ... and the audio stops: the meter falls back to rest and stays there
        step (std::nullopt);
}

/** Something to draw on that shows every blending error: a gradient with a fine checker over it. */
juce::Image makeBackground (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff2b6138), 0.0f, 0.0f, juce::Colour (0xff14175b), (float) width, (float) height, false));
    g.fillAll();

    for (int y = 0; y < height; ++y)
        for (int x = (y % 2); x < width; x += 2)
            image.setPixelAt (x, y, image.getPixelAt (x, y).brighter (0.2f));

    return image;
}

/** The picture of a meter on the background at the surface's scale: by the meter, or by the reference painter. */
juce::Image render (const Surface& s,
                    const juce::Image& background,
                    const std::function<void (juce::Graphics&)>& paintLeds,
                    juce::Point<int> origin = {})
{
    auto image = background.createCopy();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s.scale));
    g.setOrigin (origin);
    paintLeds (g);
    return image;
}

juce::Image renderReference (const Surface& s, const MeterKind& kind, const LedLadder& meter, const juce::Image& bg)
{
    return render (s, bg, [&] (juce::Graphics& g) {
        ReferenceLeds::paint (
            g, s.width, s.height, meter.getLedLeft(), meter.getLedRight(), kind.bottomUp, kind.colours);
    });
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            largest = juce::jmax (largest,
                                  std::abs (p.getRed() - q.getRed()),
                                  std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
            largest = juce::jmax (largest, std::abs (p.getAlpha() - q.getAlpha()));
        }

    return largest;
}

/** The screen under a meter: collects the areas the meter asks to have repainted, and repaints only those, by asking
    the meter to paint with the clip reduced to them, as a window does. Made with show(), owned by the meter. */
class Screen : public juce::CachedComponentImage
{
public:
    /** The meter at the origin of a screen with the background's size; the background must cover the meter. */
    static Screen& show (LedLadder& meter, const Surface& s, juce::Image background, juce::Point<int> origin = {})
    {
        auto* screen = new Screen (meter, s, std::move (background), origin);
        meter.setCachedComponentImage (screen);
        return *screen;
    }

    /** Paints what was asked for since the last refresh; returns that area. */
    juce::RectangleList<int> refresh()
    {
        const auto area = dirty;
        dirty.clear();

        if (! area.isEmpty())
        {
            // As a window does: the area in whole screen pixels, the background under it, then the meter.
            juce::RectangleList<int> pixels;

            for (const auto& r : area)
                pixels.add (((r + origin).toFloat() * surface.scale).getSmallestIntegerContainer());

            juce::Graphics g (image);
            g.reduceClipRegion (pixels);
            g.drawImageAt (backgroundImage, 0, 0);
            g.addTransform (juce::AffineTransform::scale (surface.scale));
            g.setOrigin (origin);
            meter.paint (g);
        }

        return area;
    }

    const juce::Image& getImage() const { return image; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (meter.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (meter.getLocalBounds()));
        return false; // nothing above the meter to tell
    }
    void releaseResources() override {}

private:
    Screen (LedLadder& meterToShow, const Surface& s, juce::Image background, juce::Point<int> meterOrigin)
        : meter (meterToShow), surface (s), origin (meterOrigin), backgroundImage (std::move (background)),
          image (backgroundImage.createCopy())
    {
    }

    LedLadder& meter;
    const Surface surface;
    const juce::Point<int> origin;
    const juce::Image backgroundImage;
    juce::Image image;
    juce::RectangleList<int> dirty;
};

struct LedPainting : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMeterReadings readings;
};
} // namespace

TEST_F (LedPainting, LooksAsEveryLedDrawnAsACircleAtEveryBrightnessSizeAndScale)
{
    for (const auto& kind : meterKinds())
    {
        for (const auto& s : surfaces)
        {
            SCOPED_TRACE (testing::Message() << kind.name << " meter " << s.name);
            const auto background = makeBackground (juce::roundToInt ((float) s.width * s.scale),
                                                    juce::roundToInt ((float) s.height * s.scale));
            auto meter = kind.make (readings);
            meter->setSize (s.width, s.height);
            int worst = 0, compared = 0;

            playReadings (kind, readings, *meter, [&] (int) {
                const auto shown = render (s, background, [&] (juce::Graphics& g) { meter->paint (g); });
                worst = juce::jmax (worst, largestDifference (shown, renderReference (s, kind, *meter, background)));
                ++compared;
            });

            EXPECT_LE (worst, blendingTolerance) << "over " << compared << " ticks";
        }
    }
}

TEST_F (LedPainting, LooksTheSameWhereverItSitsAndUnlitLedsLookExactlyAsBefore)
{
    const Surface s { "in the window", 48, 272, 1.0f };
    const auto background = makeBackground (200, 420);

    for (const auto& kind : meterKinds())
    {
        auto meter = kind.make (readings);
        meter->setSize (s.width, s.height);

        for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (37, 11), juce::Point<int> (128, 128) })
        {
            SCOPED_TRACE (testing::Message() << kind.name << " meter at " << origin.toString());
            const auto shown = [&] {
                return render (
                    s, background, [&] (juce::Graphics& g) { meter->paint (g); }, origin);
            };
            const auto expected = [&] {
                return render (
                    s,
                    background,
                    [&] (juce::Graphics& g) {
                        ReferenceLeds::paint (g,
                                              s.width,
                                              s.height,
                                              meter->getLedLeft(),
                                              meter->getLedRight(),
                                              kind.bottomUp,
                                              kind.colours);
                    },
                    origin);
            };

            // No LED lit: the grey circles are copied onto the window exactly as filling them there would blend them.
            if (origin.isOrigin())
            {
                EXPECT_EQ (largestDifference (shown(), expected()), 0);
            }

            kind.publish (readings, kind.quietest + (kind.loudest - kind.quietest) * 0.7f);
            meter->timerCallback(); // LEDs on their way up: partly lit
            EXPECT_LE (largestDifference (shown(), expected()), blendingTolerance);
        }
    }
}

TEST_F (LedPainting, DrawsItsLedsAgainForANewSizeOrScreenScale)
{
    const auto kind = meterKinds().front();
    auto meter = kind.make (readings);
    meter->setSize (48, 272);
    kind.publish (readings, -6.0f);
    meter->timerCallback();

    for (const auto& s : { Surface { "as in the window", 48, 272, 1.0f },
                           Surface { "on a dense screen", 48, 272, 2.0f },
                           Surface { "taller", 48, 400, 2.0f },
                           Surface { "back on a plain screen", 48, 400, 1.0f } })
    {
        SCOPED_TRACE (s.name);
        meter->setSize (s.width, s.height);
        const auto background = makeBackground (juce::roundToInt ((float) s.width * s.scale),
                                                juce::roundToInt ((float) s.height * s.scale));
        const auto shown = render (s, background, [&] (juce::Graphics& g) { meter->paint (g); });
        EXPECT_LE (largestDifference (shown, renderReference (s, kind, *meter, background)), blendingTolerance);
    }
}

TEST_F (LedPainting, ATickRepaintsOnlyAroundTheLedsThatChangedAndLeavesThePictureAFullRepaintWould)
{
    for (const auto& kind : meterKinds())
    {
        for (const auto& s : { surfaces[0], surfaces[1], surfaces[2] })
        {
            SCOPED_TRACE (testing::Message() << kind.name << " meter " << s.name);
            const auto background = makeBackground (juce::roundToInt ((float) s.width * s.scale),
                                                    juce::roundToInt ((float) s.height * s.scale));
            auto meter = kind.make (readings);
            meter->setSize (s.width, s.height);
            meter->setVisible (true);
            auto& screen = Screen::show (*meter, s, background);
            screen.invalidateAll(); // the window's first frame
            screen.refresh();

            // What a repaint of the whole meter at each tick that moved an LED visibly would have left on screen.
            auto expected = renderReference (s, kind, *meter, background);
            std::array<std::array<int, LedLadder::numLeds>, 2> expectedAlphas {};
            auto before = std::make_pair (meter->getLedLeft(), meter->getLedRight());
            int worst = 0, ticksWithRepaints = 0;

            playReadings (kind, readings, *meter, [&] (int tick) {
                const auto after = std::make_pair (meter->getLedLeft(), meter->getLedRight());
                auto movedVisibly = false;

                for (size_t i = 0; i < (size_t) LedLadder::numLeds; ++i)
                    movedVisibly = movedVisibly || std::abs (after.first[i] - before.first[i]) > 0.003f
                                   || std::abs (after.second[i] - before.second[i]) > 0.003f;

                before = after;
                const auto repainted = screen.refresh();
                ticksWithRepaints += repainted.isEmpty() ? 0 : 1;

                if (! movedVisibly)
                {
                    EXPECT_TRUE (repainted.isEmpty()) << "tick " << tick << ": nothing moved visibly";
                    return;
                }

                // Repainted: every LED whose look changed, and nothing outside the span of those LEDs.
                std::array<std::array<bool, LedLadder::numLeds>, 2> changed {};
                juce::Rectangle<float> changedSpan;

                for (int column = 0; column < 2; ++column)
                {
                    for (int i = 0; i < LedLadder::numLeds; ++i)
                    {
                        const auto alpha =
                            ReferenceLeds::litAlpha ((column == 0 ? after.first : after.second)[(size_t) i]);
                        auto& expectedAlpha = expectedAlphas[(size_t) column][(size_t) i];

                        if (alpha != expectedAlpha)
                        {
                            const auto circle = ReferenceLeds::circle (i, column, s.width, s.height, kind.bottomUp);
                            changed[(size_t) column][(size_t) i] = true;
                            changedSpan = changedSpan.isEmpty() ? circle : changedSpan.getUnion (circle);
                        }

                        expectedAlpha = alpha;
                    }
                }

                for (int column = 0; column < 2; ++column)
                {
                    for (int i = 0; i < LedLadder::numLeds; ++i)
                    {
                        const auto circle = ReferenceLeds::circle (i, column, s.width, s.height, kind.bottomUp);

                        if (changed[(size_t) column][(size_t) i])
                            EXPECT_TRUE (repainted.containsRectangle (circle.getSmallestIntegerContainer()))
                                << "tick " << tick << ": LED " << i << " of column " << column << " changed";
                        else if (! changedSpan.intersects (circle))
                            EXPECT_FALSE (repainted.intersectsRectangle (circle.reduced (2.0f).toNearestInt()))
                                << "tick " << tick << ": LED " << i << " of column " << column
                                << " did not change and lies outside the LEDs that did";
                    }
                }

                expected = renderReference (s, kind, *meter, background);
                worst = juce::jmax (worst, largestDifference (screen.getImage(), expected));
            });

            EXPECT_LE (worst, blendingTolerance);
            EXPECT_LE (largestDifference (screen.getImage(), expected), blendingTolerance) << "at rest";
            EXPECT_GT (ticksWithRepaints, 100);
        }
    }
}

TEST_F (LedPainting, ATickRepaintsAllOfEachChangedLedAlsoWhereTheMeterStartsBetweenScreenPixels)
{
    // At 150 % a meter at an odd position starts half-way into a screen pixel; its LEDs land on the nearest whole
    // pixels, and what a tick repaints must still take in all of each LED. The picture is compared with the meter's
    // own full repaint, so any pixel left over from before shows (by tens of levels).
    const Surface s { "at 150 %", 48, 272, 1.5f };
    const juce::Point<int> origin (729, 129);
    const auto kind = meterKinds().front();
    const auto background = makeBackground (1200, 640);
    auto meter = kind.make (readings);
    meter->setSize (s.width, s.height);
    meter->setVisible (true);
    auto& screen = Screen::show (*meter, s, background, origin);
    screen.invalidateAll();
    screen.refresh();
    const auto area = juce::Rectangle<int> (0, 0, s.width, s.height) + origin;
    const auto screenArea = (area.toFloat() * s.scale).getSmallestIntegerContainer().expanded (2);
    int worst = 0;

    playReadings (kind, readings, *meter, [&] (int) {
        if (screen.refresh().isEmpty())
            return;

        const auto full = render (
            s, background, [&] (juce::Graphics& g) { meter->paint (g); }, origin);
        worst = juce::jmax (
            worst,
            largestDifference (screen.getImage().getClippedImage (screenArea), full.getClippedImage (screenArea)));
    });

    // JUCE blends a nearly opaque image one level differently depending on the shape of the clip.
    EXPECT_LE (worst, 1);
}

TEST_F (LedPainting, ARepaintFromElsewhereNeverLeavesAnLedShowingAnOutdatedBrightness)
{
    // A partly lit LED creeps (too little per tick to ask for a repaint), the window repaints the meter for a reason of
    // its own meanwhile, and the LED creeps back to where the meter last showed it: when the other column next moves,
    // the screen must show the LED as it is, not as that other repaint left it.
    const Surface s { "in the window", 48, 272, 1.0f };
    const auto kind = meterKinds().front();
    const auto background = makeBackground (s.width, s.height);
    VULedBar meter (readings);
    meter.setSize (s.width, s.height);
    meter.setVisible (true);
    auto& screen = Screen::show (meter, s, background);
    const auto tick = [&] (float leftDb, float rightDb) {
        readings.publishLevels (leftDb, rightDb);
        meter.timerCallback();
        return screen.refresh();
    };

    for (int i = 0; i < 200; ++i)
        tick (-47.5f, -100.0f); // LED 2 of the left column half lit

    for (int i = 0; i < 300; ++i)
        tick (-47.5f, i < 30 ? -10.0f : -100.0f); // the right column's LEDs come and go: all LEDs repainted as they are

    const auto creep = [&] (float fromDb, float toDb) {
        for (int i = 1; i <= 60; ++i)
            ASSERT_TRUE (tick (fromDb + (toDb - fromDb) * (float) i / 60.0f, -100.0f).isEmpty())
                << "creeping, tick " << i;

        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE (tick (toDb, -100.0f).isEmpty()) << "settling, tick " << i;
    };

    creep (-47.5f, -47.3f);
    screen.invalidateAll(); // the window repaints the meter for some other reason
    screen.refresh();
    creep (-47.3f, -47.5f);

    EXPECT_FALSE (tick (-47.5f, -10.0f).isEmpty()) << "the right column rises";
    EXPECT_LE (largestDifference (screen.getImage(), renderReference (s, kind, meter, background)), blendingTolerance);
}

TEST_F (LedPainting, ASteadyReadingOrSilenceRepaintsNothing)
{
    const Surface s { "in the window", 48, 272, 1.0f };

    for (const auto& kind : meterKinds())
    {
        SCOPED_TRACE (kind.name);
        auto meter = kind.make (readings);
        meter->setSize (s.width, s.height);
        meter->setVisible (true);
        auto& screen = Screen::show (*meter, s, makeBackground (s.width, s.height));

        for (int i = 0; i < 200; ++i) // settle on a steady reading
        {
            kind.publish (readings, (kind.quietest + kind.loudest) / 2.0f);
            meter->timerCallback();
            screen.refresh();
        }

        for (int i = 0; i < 100; ++i)
        {
            kind.publish (readings, (kind.quietest + kind.loudest) / 2.0f);
            meter->timerCallback();
            EXPECT_TRUE (screen.refresh().isEmpty()) << "steady, tick " << i;
        }

        for (int i = 0; i < 300; ++i) // the audio stops; the meter falls back to rest
        {
            meter->timerCallback();
            screen.refresh();
        }

        for (int i = 0; i < 100; ++i)
        {
            meter->timerCallback();
            EXPECT_TRUE (screen.refresh().isEmpty()) << "silent, tick " << i;
        }
    }
}

TEST_F (LedPainting, SnapshotBesideTheReferenceAndTheirDifference)
{
    // Left: the meters; middle: every LED drawn as a circle; right: their difference, times 64.
    const Surface s { "in the window on a dense screen", 48, 272, 2.0f };
    const auto background = makeBackground (96, 544);
    juce::Image sheet (juce::Image::ARGB, 3 * 2 * 104, 544, true);
    juce::Graphics g (sheet);
    int column = 0;

    for (const auto& kind : meterKinds())
    {
        auto meter = kind.make (readings);
        meter->setSize (s.width, s.height);
        kind.publish (readings, kind.quietest + (kind.loudest - kind.quietest) * 0.7f);

        for (int i = 0; i < 4; ++i)
            meter->timerCallback(); // part way up: soft LEDs at the edge

        const auto shown = render (s, background, [&] (juce::Graphics& mg) { meter->paint (mg); });
        const auto expected = renderReference (s, kind, *meter, background);
        juce::Image difference (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto p = shown.getPixelAt (x, y), q = expected.getPixelAt (x, y);
                const auto d = [] (int a, int b) { return (juce::uint8) juce::jmin (255, 64 * std::abs (a - b)); };
                difference.setPixelAt (x,
                                       y,
                                       juce::Colour (d (p.getRed(), q.getRed()),
                                                     d (p.getGreen(), q.getGreen()),
                                                     d (p.getBlue(), q.getBlue()),
                                                     (juce::uint8) 255));
            }

        for (const auto& image : { shown, expected, difference })
            g.drawImageAt (image, 104 * column++, 0);
    }

    EXPECT_TRUE (lumo::test::saveSnapshot (sheet, "meters-against-reference"));
}
