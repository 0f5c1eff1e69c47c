% demo.m - a first acquisition on the qda7720 module (here the simulated one).
%
% Opens the module, makes a group of two inputs, sets span and blocksize,
% drives source 1 with a sine (input 1 sees it through the loopback) and
% source 2 with random noise (seen by input 2), measures a few blocks,
% prints a summary and writes a PNG of the time data and the spectrum.
%
%   octave-cli examples/demo.m
%
% QDA7720_BIN names the directory of the plug-in (default build/bin) and
% QDA7720_DEMO_PNG the picture (default build/demo.png).

warning('off', 'Octave:gnuplot-graphics');
warning('off', 'print:nogs');   % the PNG comes from gnuplot itself, no Ghostscript needed
graphics_toolkit('gnuplot');   % draws without a display
here = fileparts(mfilename('fullpath'));
root = fileparts(here);
bin = getenv('QDA7720_BIN');
if isempty(bin), bin = fullfile(root, 'build', 'bin'); end
png = getenv('QDA7720_DEMO_PNG');
if isempty(png), png = fullfile(root, 'build', 'demo.png'); end
addpath(bin);

resource = 'VXI0::8::INSTR';
span = 5000;        % Hz: sample rate 2.56 x span = 12800 Hz
blocksize = 2048;   % samples: lines 6.25 Hz apart
tone = 1000;        % Hz
nblocks = 4;

function check(st, what, h)
  if st ~= 0
    [~, text] = qda7720('error_message', h, st);
    error('demo:driver', '%s failed: %d, %s', what, st, text);
  end
end

[st, h] = qda7720('init', resource, 1, 1);
check(st, 'init', uint32(0));
[st, g] = qda7720('createChannelGroup', h, 2, int32([1 2]));
check(st, 'createChannelGroup', h);

check(qda7720('setSpan', h, g, span), 'setSpan', h);
check(qda7720('setBlocksize', h, g, blocksize), 'setBlocksize', h);
check(qda7720('setRange', h, g, 0), 'setRange', h);             % 0 dB: 1 V full scale
[st, span] = qda7720('getSpan', h, g);                          % what the module chose
[st, blocksize] = qda7720('getBlocksize', h, g);
blocksize = double(blocksize);   % int32 from the driver
fs = 2.56 * span;

% Source 1: a 0.5 V sine. Source 2: random noise, 0.2 V peak.
check(qda7720('setSourceMode', h, 4097, 'SOURCE_MODE_SINE'), 'setSourceMode', h);
check(qda7720('setSineFreq', h, 4097, tone), 'setSineFreq', h);
check(qda7720('setRange', h, 4097, 0), 'setRange', h);
check(qda7720('setAmpScale', h, 4097, 0.5), 'setAmpScale', h);
check(qda7720('setSourceMode', h, 4098, 'SOURCE_MODE_RAND'), 'setSourceMode', h);
check(qda7720('setAmpScale', h, 4098, 0.2), 'setAmpScale', h);
[st, src] = qda7720('createChannelGroup', h, 2, int32([4097 4098]));
check(qda7720('setActive', h, src, 'CHANNEL_ON'), 'setActive', h);

check(qda7720('initMeasure', h, g), 'initMeasure', h);
x = zeros(blocksize, 2);
spectrum = zeros(blocksize / 2, 2);
w = 0.5 - 0.5 * cos(2 * pi * (0:blocksize-1)' / blocksize);    % Hann window
for b = 1:nblocks
  [st, data, n] = qda7720('readFloat64Data', h, g, 'TIME_DATA', 2 * blocksize, 'WAIT_FLAG');
  check(st, 'readFloat64Data', h);
  x = reshape(data(1:n), blocksize, 2);
  X = abs(fft(x .* [w w])) * 2 / sum(w);                        % peak volts per line
  spectrum = spectrum + X(1:blocksize/2, :) / nblocks;
end
[st, anyOverload, overloaded, underranged, latched] = qda7720('checkOverloads', h, g);
check(st, 'checkOverloads', h);
[st, t1, t2, t3, t4, info, blockNumber, tspan, trate] = qda7720('readTrailerData', h);

f = (0:blocksize/2-1)' * fs / blocksize;
printf('qda7720 demo on %s (simulated module)\n', resource);
printf('span %g Hz, sample rate %g Hz, blocksize %d, %d blocks read (last block %d)\n', ...
       span, fs, blocksize, nblocks, blockNumber);
names = {'source 1 sine', 'source 2 noise'};
for c = 1:2
  inSpan = find(f(2:end) <= span) + 1;                  % lines within the span
  [~, k] = max(spectrum(inSpan, c));
  k = inSpan(k) - 1;
  printf('input %d (%s): rms %.4f V, peak %.4f V, strongest line %.2f Hz (%.4f V)\n', ...
         c, names{c}, sqrt(mean(x(:, c) .^ 2)), max(abs(x(:, c))), f(k + 1), spectrum(k + 1, c));
end
ov = overloaded(overloaded ~= 0);
if anyOverload, printf('overloads: input(s) %s\n', mat2str(double(ov')));
else, printf('overloads: none\n'); end

set(0, 'defaultaxesfontsize', 9, 'defaulttextfontsize', 9);
fig = figure('visible', 'off', 'position', [0 0 960 720]);
t = (0:blocksize-1)' / fs * 1000;
subplot(2, 1, 1);
plot(t(1:256), x(1:256, 1), t(1:256), x(1:256, 2));
xlabel('time (ms)'); ylabel('V'); grid on;
legend('input 1', 'input 2');
title(sprintf('qda7720 demo: last block, first 256 of %d samples', blocksize));
subplot(2, 1, 2);
plot(f, 20 * log10(max(spectrum(:, 1), 1e-9)), f, 20 * log10(max(spectrum(:, 2), 1e-9)));
xlim([0 span]); ylim([-140 0]); grid on;
xlabel('frequency (Hz)'); ylabel('dBV peak');
title(sprintf('spectrum, %d blocks averaged: tone at %g Hz', nblocks, tone));
print(fig, png, '-dpngcairo', '-S960,720', '-F:8');   % gnuplot's own PNG terminal
close(fig);
printf('plot written to %s\n', png);

check(qda7720('close', h), 'close', h);
