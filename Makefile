# The two commands of the README. Each does its own set-up on a fresh machine.
.PHONY: play test

play:
	tools/install-deps
	cmake --preset release
	cmake --build --preset release
	./build/release/src/main/limber

test:
	tools/install-deps
	cmake --preset debug
	cmake --build --preset debug
	ctest --preset debug
