% qda7720_demo.m - a first acquisition on the qda7720 module (here the simulated one).
%
% Opens the module, makes a group of two inputs, sets span and blocksize,
% drives source 1 with a sine (input 1 sees it through the loopback) and
% source 2 with random noise (seen by input 2), measures a few blocks,
% prints a summary with the source boards' ROM ids, and writes a PNG of the
% time data and the spectrum.
%
% Runs unchanged in GNU Octave and in MATLAB. The plug-in's folder must be
% on the path (build/bin of a build, <prefix>/lib/qda7720 of an install,
% or pkg load qda7720); run from a source tree, the demo finds build/bin
% itself, or the folder that the environment variable QDA7720_BIN names.
%
%   octave-cli examples/qda7720_demo.m     (in either host: run examples/qda7720_demo.m)
%
% The picture goes to the file QDA7720_DEMO_PNG names, by default
% qda7720_demo.png in the current folder.
%
% Every driver call goes through qda7720_call: a driver error stops the
% script with the driver's own explanation, so no status is tested here.

if exist('qda7720', 'file') ~= 3
  bin = getenv('QDA7720_BIN');
  if isempty(bin)
    bin = fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin');
  end
  addpath(bin);
end
if exist('qda7720', 'file') ~= 3 || exist('qda7720_call', 'file') ~= 2
  error('demo:path', 'qda7720 not found: add the plug-in''s folder to the path (build/bin, or <prefix>/lib/qda7720)');
end
png = getenv('QDA7720_DEMO_PNG');
if isempty(png)
  png = fullfile(pwd, 'qda7720_demo.png');
end
if exist('OCTAVE_VERSION', 'builtin') && ~isguirunning()
  % octave-cli draws without a display through gnuplot.
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end

resource = 'VXI0::8::INSTR';
span = 5000;        % Hz: sample rate 2.56 x span = 12800 Hz
blocksize = 2048;   % samples: lines 6.25 Hz apart
tone = 1000;        % Hz, source 1
sineAmp = 0.5;      % V peak, source 1
noiseAmp = 0.2;     % V peak, source 2
nblocks = 4;

[h, closer] = qda7720_open(resource);     % closes the session when cleared
g = qda7720_call('createChannelGroup', h, 2, int32([1 2]));
qda7720_call('setSpan', h, g, span);
qda7720_call('setBlocksize', h, g, blocksize);
qda7720_call('setRange', h, g, 0);                     % 0 dB: 1 V full scale
span = qda7720_call('getSpan', h, g);                  % what the module chose
blocksize = double(qda7720_call('getBlocksize', h, g));   % int32 from the driver
fs = 2.56 * span;

% Source 1: a sine. Source 2: random noise. Source channel ids are 4096 + k.
qda7720_call('setSourceMode', h, 4097, 'SOURCE_MODE_SINE');
qda7720_call('setSineFreq', h, 4097, tone);
qda7720_call('setRange', h, 4097, 0);
qda7720_call('setAmpScale', h, 4097, sineAmp);
qda7720_call('setSourceMode', h, 4098, 'SOURCE_MODE_RAND');
qda7720_call('setAmpScale', h, 4098, noiseAmp);
src = qda7720_call('createChannelGroup', h, 2, int32([4097 4098]));
qda7720_call('setActive', h, src, 'CHANNEL_ON');

qda7720_call('initMeasure', h, g);
x = zeros(blocksize, 2);
spectrum = zeros(blocksize / 2, 2);
w = 0.5 - 0.5 * cos(2 * pi * (0:blocksize-1)' / blocksize);    % Hann window
for b = 1:nblocks
  [data, n] = qda7720_call('readFloat64Data', h, g, 'TIME_DATA', 2 * blocksize, 'WAIT_FLAG');
  x = reshape(data(1:n), blocksize, 2);
  X = abs(fft(x .* [w w])) * 2 / sum(w);                        % peak volts per line
  spectrum = spectrum + X(1:blocksize/2, :) / nblocks;
end
[anyOverload, overloaded, underranged, latched] = qda7720_call('checkOverloads', h, g);
[blockStart, trigCorr, rpm1, rpm2, info, blockNumber, tspan, trate] = qda7720_call('readTrailerData', h);

f = (0:blocksize/2-1)' * fs / blocksize;
fprintf('qda7720 demo on %s (simulated module)\n', resource);
fprintf('span %g Hz, sample rate %g Hz, blocksize %d, %d blocks read (last block %d)\n', ...
        span, fs, blocksize, nblocks, blockNumber);
names = {'source 1 sine', 'source 2 noise'};
for c = 1:2
  inSpan = find(f(2:end) <= span) + 1;                  % lines within the span
  [peak, k] = max(spectrum(inSpan, c));
  k = inSpan(k);
  fprintf('input %d (%s): rms %.4f V, peak %.4f V, strongest line %.2f Hz (%.4f V)\n', ...
          c, names{c}, sqrt(mean(x(:, c) .^ 2)), max(abs(x(:, c))), f(k), spectrum(k, c));
end
ov = overloaded(overloaded ~= 0);
if anyOverload
  fprintf('overloads: input(s) %s\n', mat2str(double(ov')));
else
  fprintf('overloads: none\n');
end
% ROM ids and dates are int32 words: print their bit patterns in hex.
for k = 1:2
  [romId, romDate, hwId, hwDate] = qda7720_call('srcGetRev', h, 4096 + k);
  fprintf('source %d board: ROM id %s, ROM date %s, hardware id %s (%s)\n', k, ...
          sprintf('%08x', typecast(int32(romId), 'uint32')), ...
          sprintf('%08x', typecast(int32(romDate), 'uint32')), ...
          sprintf('%04x', typecast(int32(hwId), 'uint32')), hwDate);
end

% The picture: time data above, spectrum below. Each legend sits in a
% corner the data leave free (above the signals, beside the tone), with an
% opaque box.
fig = figure('visible', 'off', 'color', 'w', 'position', [0 0 1000 750]);
set(fig, 'paperunits', 'inches', 'papersize', [10 7.5], 'paperpositionmode', 'manual', 'paperposition', [0 0 10 7.5]);
labels = {sprintf('input 1: source 1, %g Hz sine, %g V peak', tone, sineAmp), ...
          sprintf('input 2: source 2, random noise, %g V peak', noiseAmp)};

ax1 = axes('position', [0.09 0.6 0.87 0.33]);
t = (0:blocksize-1)' / fs * 1000;
shown = 1:256;
plot(ax1, t(shown), x(shown, 1), '-', t(shown), x(shown, 2), '-');
grid(ax1, 'on');
xlim(ax1, [0 t(shown(end))]);
ylim(ax1, [-1 1.5]);          % room above the signals for the legend
xlabel(ax1, 'time (ms)');
ylabel(ax1, 'amplitude (V)');
title(ax1, sprintf('Time data: first %d of %d samples of block %d, sample rate %g kHz', ...
                   numel(shown), blocksize, blockNumber, fs / 1000));
set(legend(ax1, labels, 'location', 'northeast'), 'color', 'w', 'box', 'on');

ax2 = axes('position', [0.09 0.09 0.87 0.33]);
plot(ax2, f / 1000, 20 * log10(max(spectrum(:, 1), 1e-9)), '-', ...
     f / 1000, 20 * log10(max(spectrum(:, 2), 1e-9)), '-');
grid(ax2, 'on');
xlim(ax2, [0 span / 1000]);
ylim(ax2, [-140 20]);
set(ax2, 'ytick', -140:20:20);
toneLevel = 20 * log10(max(spectrum(:, 1)));
text(tone / 1000 + 0.06, toneLevel, sprintf('%g Hz: %.1f dBV', tone, toneLevel), 'parent', ax2);
xlabel(ax2, 'frequency (kHz)');
ylabel(ax2, 'level (dBV peak)');
title(ax2, sprintf('Spectrum: Hann window, %d blocks averaged, lines %g Hz apart, span %g kHz', ...
                   nblocks, fs / blocksize, span / 1000));
set(legend(ax2, labels, 'location', 'northeast'), 'color', 'w', 'box', 'on');

print(fig, png, '-dpng', '-r100');
close(fig);
fprintf('plot written to %s\n', png);

clear closer      % closes the session
