// The single file's inflater where the browser has no DecompressionStream (Safari before 16.4):
// fflate's gunzip, bundled by the build into inflate.js. The page runs it only then.
import { gunzipSync } from "fflate";

window.qv7Gunzip = gunzipSync;
