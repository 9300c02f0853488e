// A small skinned .x model for the skinned mesh tests, written out by the tests that use it.
#pragma once

// A unit-wide strip standing on the origin: the bottom pair of vertices follows frame Root, the top
// pair frame Tip (bound at y = 1). Tip's animation slides it from x = 0 to x = 3 over 100 ticks.
// A second, rigid mesh without materials hangs under frame Prop at z = 5.
inline constexpr const char* StripText = R"(xof 0303txt 0032
AnimTicksPerSecond { 100; }
Frame Root {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
 Frame Tip {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,1.0,0.0,1.0;; }
 }
 Frame Prop {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,5.0,1.0;; }
  Mesh Plate { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,2,1;; }
 }
 Mesh Strip {
  4;
  0.0;0.0;0.0;,
  1.0;0.0;0.0;,
  0.0;1.0;0.0;,
  1.0;1.0;0.0;;
  2;
  3;0,2,1;,
  3;1,2,3;;
  MeshMaterialList { 1; 2; 0,0;; Material Paint { 0.2;0.4;0.6;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; TextureFilename { "paint.png"; } } }
  XSkinMeshHeader { 1; 1; 2; }
  SkinWeights {
   "Root";
   2;
   0,1;
   1.0,1.0;
   1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;;
  }
  SkinWeights {
   "Tip";
   2;
   2,3;
   1.0,1.0;
   1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-1.0,0.0,1.0;;
  }
 }
}
AnimationSet Slide {
 Animation {
  {Tip}
  AnimationKey { 2; 2; 0;3;0.0,1.0,0.0;;, 100;3;3.0,1.0,0.0;;; }
 }
}
)";
