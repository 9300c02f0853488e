// Every asset path the game loads by name, in one place. The mission-specific ones (floor, sky,
// chopper skin, landmark model) come from the episode file instead, the textures of a model's
// materials from the model, and the episode's own path is DefaultEpisodePath (game/episode/episode.h).
// The texture pool lower-cases names before it opens them; the generator writes each texture under
// the name given here and, where that differs, under its lower-case form too.
#pragma once

namespace asset {

inline constexpr char TexturePath[] = "./base/tex/";  // prefix for the textures named by models

// The window's icon, a PNG picture read before the engine starts.
inline constexpr char WindowIcon[] = "./base/icons/korvathel.png";

// Engine: console background and the GUI atlas (3 x 3 cells: radio, check box, cursor, slider).
inline constexpr char ConsoleTexture[] = "./base/tex/console.tex";
inline constexpr char GuiAtlas[] = "./base/tex/TexPack.tex";

// Full-screen pictures shown through the screen fader.
inline constexpr char TitlePicture[] = "./base/tex/title.tex";
inline constexpr char LoadoutPicture[] = "./base/tex/loadout.tex";
inline constexpr char DamagePicture[] = "./base/tex/damage.tex";
inline constexpr char WonPicture[] = "./base/tex/won.tex";
inline constexpr char AwardPicture[] = "./base/tex/award.tex";
inline constexpr char VictoryPicture[] = "./base/tex/victory.tex";

// Menu and options.
inline constexpr char NewGameButton[] = "./base/tex/ng1.tex";
inline constexpr char NewGameButtonHover[] = "./base/tex/ng2.tex";
inline constexpr char OptionsButton[] = "./base/tex/opt1.tex";
inline constexpr char OptionsButtonHover[] = "./base/tex/opt2.tex";
inline constexpr char QuitButton[] = "./base/tex/qt1.tex";
inline constexpr char QuitButtonHover[] = "./base/tex/qt2.tex";
inline constexpr char CancelButton[] = "./base/tex/cancel1.tex";
inline constexpr char CancelButtonHover[] = "./base/tex/cancel2.tex";
inline constexpr char SaveButton[] = "./base/tex/save1.tex";
inline constexpr char SaveButtonHover[] = "./base/tex/save2.tex";
inline constexpr char OptionsBackdrop[] = "./base/tex/seatgun.bmp";  // also the binding buttons

// Loadout shop.
inline constexpr char GoButton[] = "./base/tex/go1.tex";
inline constexpr char GoButtonHover[] = "./base/tex/go2.tex";
inline constexpr char PurchaseButton[] = "./base/tex/purch1.tex";
inline constexpr char PurchaseButtonHover[] = "./base/tex/purch2.tex";

// Play scene: buttons, HUD.
inline constexpr char ContinueButton[] = "./base/tex/continue1.tex";
inline constexpr char ContinueButtonHover[] = "./base/tex/continue2.tex";
inline constexpr char YesButton[] = "./base/tex/yes1.tex";
inline constexpr char YesButtonHover[] = "./base/tex/yes2.tex";
inline constexpr char NoButton[] = "./base/tex/no1.tex";
inline constexpr char NoButtonHover[] = "./base/tex/no2.tex";
inline constexpr char ArmourFrame[] = "./base/tex/armor.tex";
inline constexpr char InRangeMarker[] = "./base/tex/inrange.tex";
inline constexpr char LockedMarker[] = "./base/tex/locked.tex";
// Missile icons by kind (0 dumbfire, 1 homing, 2 frag, 3 swarm), normal and highlighted.
inline constexpr const char* MissileIcons[4] = {"./base/tex/missile1.tex", "./base/tex/homer1.tex",
                                                "./base/tex/cluster1.tex", "./base/tex/swarm1.tex"};
inline constexpr const char* MissileIconsHighlighted[4] = {
    "./base/tex/missile2.tex", "./base/tex/homer2.tex", "./base/tex/cluster2.tex", "./base/tex/swarm2.tex"};

// Effects and projectiles.
inline constexpr char MuzzleFlash[] = "./base/tex/flash.tex";
inline constexpr char BulletTexture[] = "./base/tex/bullet.tex";
inline constexpr char SmokeTexture[] = "./base/tex/smoke.tex";
inline constexpr char Smoke2Texture[] = "./base/tex/smoke2.tex";
inline constexpr char FireTexture[] = "./base/tex/fire.tex";
// Explosion sheets: 4 x 4 frames on black, loaded with black as the colour key.
inline constexpr const char* ExplosionTextures[4] = {"./base/tex/expo1.tex", "./base/tex/expo2.tex",
                                                     "./base/tex/expo3.tex", "./base/tex/expo4.tex"};

// Models.
inline constexpr char HelicopterModel[] = "./base/mdl/chopper.x";
inline constexpr char MissileModel[] = "./base/mdl/missile.x";
// Enemy models by kind code (0 F16, 1 A10, 2 CC, 3 T80, 4 CRZ, 5 BOT).
inline constexpr const char* EnemyModels[6] = {"./base/mdl/f16.x",     "./base/mdl/a10.x",
                                               "./base/mdl/ccc.x",     "./base/mdl/tank.x",
                                               "./base/mdl/missile.x", "./base/mdl/boat.x"};

// Sounds.
inline constexpr char RotorSound[] = "./base/sfx/chopper.sfx";  // seamless loop
inline constexpr char GunSound[] = "./base/sfx/shoot.sfx";
inline constexpr char RicochetSound[] = "./base/sfx/rico.sfx";
inline constexpr char RocketSound[] = "./base/sfx/rocket.sfx";
inline constexpr char FallingSound[] = "./base/sfx/down.sfx";
inline constexpr char ExplosionSound[] = "./base/sfx/boom.sfx";
inline constexpr char MissileBlastSound[] = "./base/sfx/mblast.sfx";
inline constexpr char BulletHitSound[] = "./base/sfx/hit.sfx";
inline constexpr char GroundHitSound[] = "./base/sfx/ghit.sfx";
inline constexpr char AirHitSound[] = "./base/sfx/ahit.sfx";
inline constexpr char BuySound[] = "./base/sfx/buy.sfx";
inline constexpr char OutOfMoneySound[] = "./base/sfx/out.sfx";
inline constexpr char HoverSound[] = "./base/sfx/click.sfx";
inline constexpr char SelectSound[] = "./base/sfx/select.sfx";

// Music of the screens between the missions (each mission names its own in the episode).
inline constexpr char TitleMusic[] = "./base/music/title.flac";
inline constexpr char ShopMusic[] = "./base/music/armoury.flac";
inline constexpr char VictoryMusic[] = "./base/music/victory.flac";

// Every fixed path above, for tools and checks that walk the whole set.
inline constexpr const char* AllTextures[] = {
    ConsoleTexture,
    GuiAtlas,
    TitlePicture,
    LoadoutPicture,
    DamagePicture,
    WonPicture,
    AwardPicture,
    VictoryPicture,
    NewGameButton,
    NewGameButtonHover,
    OptionsButton,
    OptionsButtonHover,
    QuitButton,
    QuitButtonHover,
    CancelButton,
    CancelButtonHover,
    SaveButton,
    SaveButtonHover,
    OptionsBackdrop,
    GoButton,
    GoButtonHover,
    PurchaseButton,
    PurchaseButtonHover,
    ContinueButton,
    ContinueButtonHover,
    YesButton,
    YesButtonHover,
    NoButton,
    NoButtonHover,
    ArmourFrame,
    InRangeMarker,
    LockedMarker,
    MissileIcons[0],
    MissileIcons[1],
    MissileIcons[2],
    MissileIcons[3],
    MissileIconsHighlighted[0],
    MissileIconsHighlighted[1],
    MissileIconsHighlighted[2],
    MissileIconsHighlighted[3],
    MuzzleFlash,
    BulletTexture,
    SmokeTexture,
    Smoke2Texture,
    FireTexture,
    ExplosionTextures[0],
    ExplosionTextures[1],
    ExplosionTextures[2],
    ExplosionTextures[3],
};
inline constexpr const char* AllModels[] = {HelicopterModel, EnemyModels[0], EnemyModels[1], EnemyModels[2],
                                            EnemyModels[3],  EnemyModels[4], EnemyModels[5]};
inline constexpr const char* AllSounds[] = {
    RotorSound,     GunSound,          RicochetSound,  RocketSound,    FallingSound,
    ExplosionSound, MissileBlastSound, BulletHitSound, GroundHitSound, AirHitSound,
    BuySound,       OutOfMoneySound,   HoverSound,     SelectSound};
inline constexpr const char* AllMusic[] = {TitleMusic, ShopMusic, VictoryMusic};

}  // namespace asset
