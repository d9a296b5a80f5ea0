# The minizip source the Windows build compiles: Debian's source package
# minizip 1.1-8+deb12u1 (bookworm), its two archives named with the SHA-256
# that the package's .dsc lists for them. Read by cmake/minizip_windows.cmake,
# which checks the archives, and by cmake/windows_minizip_fetch.cmake, which
# downloads them.
set(CANDORIX_MINIZIP_DEBIAN_VERSION 1.1-8+deb12u1)
set(CANDORIX_MINIZIP_POOL http://deb.debian.org/debian/pool/main/m/minizip)
set(CANDORIX_MINIZIP_ORIG minizip_1.1.orig.tar.xz)
set(CANDORIX_MINIZIP_ORIG_SHA256 7d8da446d3b6799e7851f077a66551a46b80fc3de708549e79dbd3e49e842ba1)
set(CANDORIX_MINIZIP_DEBIAN minizip_1.1-8+deb12u1.debian.tar.xz)
set(CANDORIX_MINIZIP_DEBIAN_SHA256 1a6f0cec9d51b9485d7a2f6c6fcf8240ab716854fe4640790838451f9f4b90fa)
